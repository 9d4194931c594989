# The cases of sievebench_e2e.py, one test each: here for the native build,
# and in tests/cross for the i686 build, which runs them all too.
set(SIEVEBENCH_E2E_CASES
    plain redirected early_keys narrow bottom_row signals resize_during_passes resize_while_typing
    type_ahead keypad one_row sizeless)
list(APPEND SIEVEBENCH_E2E_CASES keypad_enter narrowed_to_the_line wrap_mode)
list(APPEND SIEVEBENCH_E2E_CASES keys_before_start typed_bytes hidden_cursor resize_back)
