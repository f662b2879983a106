# The calibration window and the entry dialog, driven through Qt events.
rl_qtest(test_calibration_windows ${CMAKE_CURRENT_LIST_DIR}/windows_test.cpp)
