# The calibration window and the entry dialog (Qt Widgets).
target_sources(rl_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IdispU.cpp ${CMAKE_CURRENT_LIST_DIR}/IdispU.h
  ${CMAKE_CURRENT_LIST_DIR}/ui_idispf_controls.cpp ${CMAKE_CURRENT_LIST_DIR}/ui_form.h
  ${CMAKE_CURRENT_LIST_DIR}/ui_idispf_reading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReadingOptionsDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/ReadingOptionsDialog.h
  ${CMAKE_CURRENT_LIST_DIR}/InpuU.cpp ${CMAKE_CURRENT_LIST_DIR}/InpuU.h
  ${CMAKE_CURRENT_LIST_DIR}/GridWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/GridWidget.h
  ${CMAKE_CURRENT_LIST_DIR}/CoefficientEdit.cpp ${CMAKE_CURRENT_LIST_DIR}/CoefficientEdit.h
  ${CMAKE_CURRENT_LIST_DIR}/PaintBoxWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/PaintBoxWidget.h)
