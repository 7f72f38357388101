# The slider step runs the real program offscreen (the launcher, the data source, the scan
# module and the user interface, Qt Widgets); its baseline is OpenCV's (the same core and
# image-processing modules the scan module links) and Qt's alone.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
target_link_libraries(${BENCH_TARGET} PRIVATE trivolan_app Qt6::Widgets ${VELMOR_OPENCV_IMGPROC} ${VELMOR_OPENCV_CORE})
target_include_directories(${BENCH_TARGET} SYSTEM PRIVATE "${VELMOR_OPENCV_INCLUDE}")
add_dependencies(${BENCH_TARGET} resources)
