# The SANE road runs the real program (Qt Widgets) with its main window on SANE's test device, on
# Xvfb under a window manager (xcb to wait for it) and offscreen; its baseline is scanimage
# (sane-utils) writing the same scan. Its clicks go through the X server's XTEST extension.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_SANE_ROAD_XCB REQUIRED IMPORTED_TARGET xcb xcb-xtest)
target_link_libraries(${BENCH_TARGET} PRIVATE Qt6::Widgets velmor PkgConfig::BENCH_SANE_ROAD_XCB)
add_dependencies(${BENCH_TARGET} resources)
