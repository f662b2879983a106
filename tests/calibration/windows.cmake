# The calibration window and the entry dialog, driven through Qt events.
rl_qtest(test_calibration_windows ${CMAKE_CURRENT_LIST_DIR}/windows_test.cpp)

# The reading options, the ink preview and the millimetre command.
rl_qtest(test_reading_controls ${CMAKE_CURRENT_LIST_DIR}/reading_controls_test.cpp)
