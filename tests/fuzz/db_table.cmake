varo_fuzz_target(db_table_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/db_table.cpp varo_platform)
