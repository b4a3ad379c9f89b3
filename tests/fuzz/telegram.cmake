# The telegram byte stream comes from the serial line: the state machine and the receive ring,
# instrumented so that the fuzzer is guided by what the state machine does.
varo_fuzz_target(telegram ${CMAKE_CURRENT_SOURCE_DIR}/telegram.cpp varo_serial)
target_compile_options(varo_serial PRIVATE -fsanitize=fuzzer-no-link)
