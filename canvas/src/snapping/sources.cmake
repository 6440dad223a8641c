list(APPEND PACKAGE_SOURCES src/snapping/snap_targets.cpp src/snapping/snap.cpp)
