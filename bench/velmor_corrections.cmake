# The baseline is OpenCV's own filters (the same core and image-processing modules the scan module
# links, so that one allocator serves both sides).
target_link_libraries(${BENCH_TARGET} PRIVATE ${VELMOR_OPENCV_IMGPROC} ${VELMOR_OPENCV_CORE})
target_include_directories(${BENCH_TARGET} SYSTEM PRIVATE "${VELMOR_OPENCV_INCLUDE}")
