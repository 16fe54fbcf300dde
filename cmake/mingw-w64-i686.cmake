# 32-bit Windows: the only Windows programs a DOS door can start where it runs
# natively (32-bit Windows); they run on 64-bit Windows too.
set(vkfreq_mingw_processor i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
