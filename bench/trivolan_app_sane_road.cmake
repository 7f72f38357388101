# The SANE road runs the real program (Qt Widgets) with its main window on SANE's test device, on
# Xvfb under a window manager (xcb to wait for it, XTEST to click, DAMAGE to see the paints on the
# screen) and offscreen; its baseline is scanimage (sane-utils) writing the same scan, under GNU
# time for its peak memory.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_SANE_ROAD_XCB REQUIRED IMPORTED_TARGET xcb xcb-xtest xcb-damage)
target_link_libraries(${BENCH_TARGET} PRIVATE Qt6::Widgets velmor PkgConfig::BENCH_SANE_ROAD_XCB)
add_dependencies(${BENCH_TARGET} resources)
