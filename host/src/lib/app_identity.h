#pragma once

// Fixed identity of the desktop application. The application identifier names
// the per-user configuration directory, so changing it loses users' recent files.
namespace brisle::host {

inline constexpr const char* PRODUCT_NAME = "Brisle DTP";
inline constexpr const char* PRODUCT_VERSION = "0.1.1";
inline constexpr const char* APPLICATION_ID = "org.brisle.dtp";

inline constexpr const char* MAIN_WINDOW_LABEL = "main";
inline constexpr int WINDOW_WIDTH = 1440;
inline constexpr int WINDOW_HEIGHT = 920;
inline constexpr int WINDOW_MIN_WIDTH = 960;
inline constexpr int WINDOW_MIN_HEIGHT = 600;

}  // namespace brisle::host
