# The basic-mode road runs the real program (Qt Widgets) with its main window, on Xvfb under a
# window manager (xcb to wait for it, XTEST to click, DAMAGE to see the paints on the screen) and
# offscreen, and renders its baselines with the simulated scanner's renderer (velmor).
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_ROAD_XCB REQUIRED IMPORTED_TARGET xcb xcb-xtest xcb-damage)
target_link_libraries(${BENCH_TARGET} PRIVATE Qt6::Widgets velmor PkgConfig::BENCH_ROAD_XCB)
add_dependencies(${BENCH_TARGET} resources)
# The baselines' filters are OpenCV's own (the core and image-processing modules the scan module links).
target_link_libraries(${BENCH_TARGET} PRIVATE ${VELMOR_OPENCV_IMGPROC} ${VELMOR_OPENCV_CORE})
target_include_directories(${BENCH_TARGET} SYSTEM PRIVATE "${VELMOR_OPENCV_INCLUDE}")
