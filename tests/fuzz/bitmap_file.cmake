# Bitmap files come from admins (the splash window's logo): the bitmap-file reader.
varo_fuzz_target(bitmap_file ${CMAKE_CURRENT_SOURCE_DIR}/bitmap_file.cpp varo_platform)
