#pragma once
// The small dialog where the user sets how one image is read: the white rule
// (exact, fixed threshold, automatic, adaptive with its share, local), speck removal, the drawing
// unit, the output (runs or centre lines) and, with centre lines, whether text is read and the layers
// (画層: none, by pen width, by colour, by both). It only edits values;
// the calibration window stores them.
#include <QDialog>

#include "convert/conversion_options.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace rl {

class ReadingOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ReadingOptionsDialog(QWidget* parent = nullptr);

  void setOptions(const ReadingOptions& options);
  ReadingOptions options() const;

  // The controls, for the keyboard and for tests.
  QRadioButton* exactButton;
  QRadioButton* fixedButton;
  QRadioButton* automaticButton;
  QRadioButton* adaptiveButton;
  QRadioButton* localButton;
  QSpinBox* thresholdBox;
  QSpinBox* percentBox;  // the adaptive rule's share, in per cent
  QSpinBox* speckBox;
  QCheckBox* speckAutoBox;  // the speck size chosen from each sheet
  QComboBox* unitBox;
  QRadioButton* runsButton;
  QRadioButton* centerlineButton;
  QCheckBox* textBox;    // 文字認識: enabled with centre lines only
  QComboBox* layersBox;  // 画層, in the order of layerModeChoices: enabled with centre lines only

 private:
  QButtonGroup* rules_;
  QButtonGroup* outputs_;  // by the OutputMode's value
};

}  // namespace rl
