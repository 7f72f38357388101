# The tone setting is built with the record library's functions; the baselines are Little CMS and
# OpenCV (the same core and image-processing modules the scan module links).
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_STAGE_LCMS2 REQUIRED IMPORTED_TARGET lcms2)
target_link_libraries(${BENCH_TARGET} PRIVATE smcommon PkgConfig::BENCH_STAGE_LCMS2 ${VELMOR_OPENCV_IMGPROC} ${VELMOR_OPENCV_CORE})
target_include_directories(${BENCH_TARGET} SYSTEM PRIVATE "${VELMOR_OPENCV_INCLUDE}")
