# The drawing surface that records a command buffer for the browser's
# Canvas 2D replayer; built in both builds, tested natively too.
list(APPEND PACKAGE_SOURCES src/command_buffer/command_buffer_surface.cpp)
