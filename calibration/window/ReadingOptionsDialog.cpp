#include "calibration/window/ReadingOptionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "record/choices.h"
#include "widgets/app_font.h"

namespace rl {
namespace {

// The position here is also the item index in unitBox, so filling the list, selecting a unit and
// reading it back must all use this array.
constexpr DrawingUnit kUnits[] = {DrawingUnit::None, DrawingUnit::Millimetre, DrawingUnit::Centimetre,
                                  DrawingUnit::Metre, DrawingUnit::Inch};

// A choice's label in this window's language; a value without one shows its stored text.
template <typename Value>
QString caption(ChoiceTable<Value> table, Value value) {
  const Choice<Value>& choice = choiceOf(table, value);
  return choice.label ? QCoreApplication::translate("rl::ReadingOptionsDialog", choice.label)
                      : storedText(table, value);
}

}  // namespace

ReadingOptionsDialog::ReadingOptionsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("読取設定"));
  setFont(windowFont());

  auto* ruleGroup = new QGroupBox(tr("白とみなす画素"), this);
  // One button a rule, in the table's order, made before the value boxes as
  // the keyboard passes them; a rule with a value has its box beside it.
  rules_ = new QButtonGroup(this);
  for (const WhiteRuleKind kind : whiteRuleKinds())
    rules_->addButton(new QRadioButton(tr(whiteRuleChoice(kind).label), ruleGroup), static_cast<int>(kind));
  const auto button = [this](WhiteRuleKind kind) {
    return static_cast<QRadioButton*>(rules_->button(static_cast<int>(kind)));
  };
  thresholdBox = new QSpinBox(ruleGroup);
  thresholdBox->setRange(1, 255);
  thresholdBox->setValue(WhiteRule{}.threshold);
  percentBox = new QSpinBox(ruleGroup);
  percentBox->setRange(kMinAdaptivePercent, kMaxAdaptivePercent);
  percentBox->setSuffix(QStringLiteral(" %"));
  percentBox->setValue(kAdaptivePercent);
  auto* ruleLayout = new QVBoxLayout(ruleGroup);
  for (const WhiteRuleKind kind : whiteRuleKinds()) {
    QSpinBox* value = kind == WhiteRuleKind::Fixed      ? thresholdBox
                      : kind == WhiteRuleKind::Adaptive ? percentBox
                                                        : nullptr;
    if (value == nullptr) {
      ruleLayout->addWidget(button(kind));
      continue;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(button(kind));
    row->addWidget(value);
    row->addStretch();
    ruleLayout->addLayout(row);
  }
  exactButton = button(WhiteRuleKind::Exact);
  fixedButton = button(WhiteRuleKind::Fixed);
  automaticButton = button(WhiteRuleKind::Automatic);
  adaptiveButton = button(WhiteRuleKind::Adaptive);
  localButton = button(WhiteRuleKind::Local);
  connect(fixedButton, &QRadioButton::toggled, thresholdBox, &QSpinBox::setEnabled);
  connect(adaptiveButton, &QRadioButton::toggled, percentBox, &QSpinBox::setEnabled);

  speckBox = new QSpinBox(this);
  speckBox->setRange(0, kMaxSpeckSize);
  speckBox->setSuffix(tr(" 画素以下"));
  speckBox->setSpecialValueText(tr("しない"));
  unitBox = new QComboBox(this);
  for (DrawingUnit unit : kUnits) unitBox->addItem(caption(drawingUnitChoices(), unit));

  auto* form = new QFormLayout;
  auto* speckLabel = new QLabel(tr("ゴミ除去(&S)"), this);
  speckLabel->setBuddy(speckBox);
  auto* unitLabel = new QLabel(tr("図面単位(&U)"), this);
  unitLabel->setBuddy(unitBox);
  speckAutoBox = new QCheckBox(tr("自動(&O)"), this);
  connect(speckAutoBox, &QCheckBox::toggled, speckBox, &QSpinBox::setDisabled);
  auto* speckRow = new QHBoxLayout;
  speckRow->addWidget(speckBox);
  speckRow->addWidget(speckAutoBox);
  form->addRow(speckLabel, speckRow);
  form->addRow(unitLabel, unitBox);

  auto* outputGroup = new QGroupBox(tr("出力"), this);
  auto* outputLayout = new QHBoxLayout;
  outputs_ = new QButtonGroup(this);
  for (const Choice<OutputMode>& choice : outputModeChoices()) {
    auto* button = new QRadioButton(caption(outputModeChoices(), choice.value), outputGroup);
    outputs_->addButton(button, static_cast<int>(choice.value));
    outputLayout->addWidget(button);
  }
  runsButton = static_cast<QRadioButton*>(outputs_->button(static_cast<int>(OutputMode::Runs)));
  centerlineButton = static_cast<QRadioButton*>(outputs_->button(static_cast<int>(OutputMode::Centerline)));
  textBox = new QCheckBox(tr("文字認識(&T)"), outputGroup);
  textBox->setEnabled(false);
  connect(centerlineButton, &QRadioButton::toggled, textBox, &QCheckBox::setEnabled);
  outputLayout->addWidget(textBox);
  outputLayout->addStretch();
  layersBox = new QComboBox(outputGroup);
  for (const Choice<LayerMode>& choice : layerModeChoices())
    layersBox->addItem(caption(layerModeChoices(), choice.value));
  layersBox->setEnabled(false);
  connect(centerlineButton, &QRadioButton::toggled, layersBox, &QComboBox::setEnabled);
  auto* layersLabel = new QLabel(tr("画層(&Y)"), outputGroup);
  layersLabel->setBuddy(layersBox);
  auto* layersRow = new QHBoxLayout;
  layersRow->addWidget(layersLabel);
  layersRow->addWidget(layersBox);
  layersRow->addStretch();
  auto* outputRows = new QVBoxLayout(outputGroup);
  outputRows->addLayout(outputLayout);
  outputRows->addLayout(layersRow);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("設定"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ruleGroup);
  layout->addLayout(form);
  layout->addWidget(outputGroup);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  setOptions(ReadingOptions{});
}

void ReadingOptionsDialog::setOptions(const ReadingOptions& options) {
  rules_->button(static_cast<int>(options.white.kind))->setChecked(true);
  if (options.white.kind == WhiteRuleKind::Fixed) thresholdBox->setValue(options.white.threshold);
  thresholdBox->setEnabled(options.white.kind == WhiteRuleKind::Fixed);
  if (options.white.kind == WhiteRuleKind::Adaptive) percentBox->setValue(options.white.percent);
  percentBox->setEnabled(options.white.kind == WhiteRuleKind::Adaptive);
  speckAutoBox->setChecked(options.speckSize == kSpeckSizeFromSheet);
  if (options.speckSize != kSpeckSizeFromSheet) speckBox->setValue(options.speckSize);
  for (int i = 0; i < static_cast<int>(std::size(kUnits)); ++i)
    if (kUnits[i] == options.unit) unitBox->setCurrentIndex(i);
  outputs_->button(static_cast<int>(options.output))->setChecked(true);
  textBox->setChecked(options.readText);
  const ChoiceTable<LayerMode> layers = layerModeChoices();
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].value == options.layers) layersBox->setCurrentIndex(static_cast<int>(i));
}

ReadingOptions ReadingOptionsDialog::options() const {
  ReadingOptions options;
  options.white.kind = static_cast<WhiteRuleKind>(rules_->checkedId());
  if (options.white.kind == WhiteRuleKind::Fixed) options.white.threshold = thresholdBox->value();
  if (options.white.kind == WhiteRuleKind::Adaptive) options.white.percent = percentBox->value();
  options.speckSize = speckAutoBox->isChecked() ? kSpeckSizeFromSheet : speckBox->value();
  options.unit = kUnits[unitBox->currentIndex()];
  options.output = static_cast<OutputMode>(outputs_->checkedId());
  // Runs read no text: what is stored is what a conversion does.
  options.readText = options.output == OutputMode::Centerline && textBox->isChecked();
  if (options.output == OutputMode::Centerline)
    options.layers = layerModeChoices()[static_cast<std::size_t>(layersBox->currentIndex())].value;
  return options;
}

}  // namespace rl
