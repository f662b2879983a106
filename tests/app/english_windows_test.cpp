// With English chosen, no text the windows show is left in Japanese: every
// widget's texts, titles, tooltips, menus, lists and cells, walked; and every
// text of the windows' sources (lupdate's list of them) has its English.
// Japanese, the sources themselves, is what every other window test sees.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "app/application.h"
#include "app/program_windows.h"
#include "calibration/window/GridWidget.h"
#include "calibration/window/ReadingOptionsDialog.h"
#include "fault/fault.h"
#include "widgets/file_dialogs.h"
#include "widgets/ui_language.h"

namespace {

const QRegularExpression kJapanese(
    QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

// Each text a user may see on widget and its children, named by where it is.
QStringList shownTexts(QWidget* top) {
  QStringList texts;
  const auto add = [&](const QObject* where, const QString& what, const QString& text) {
    texts << QStringLiteral("%1 %2: %3").arg(where->metaObject()->className(), what, text);
  };
  QList<QWidget*> widgets = top->findChildren<QWidget*>();
  widgets.prepend(top);
  for (QWidget* w : widgets) {
    add(w, "title", w->windowTitle());
    add(w, "tooltip", w->toolTip());
    add(w, "status tip", w->statusTip());
    for (const QAction* a : w->actions()) add(a, "action", a->text() + u' ' + a->toolTip());
    if (auto* label = qobject_cast<QLabel*>(w)) add(w, "text", label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(w, "text", button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) add(w, "title", group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) add(w, "placeholder", edit->placeholderText());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) add(w, "text", memo->toPlainText());
    if (auto* status = qobject_cast<QStatusBar*>(w)) add(w, "message", status->currentMessage());
    if (auto* spin = qobject_cast<QSpinBox*>(w))
      add(w, "spin", spin->prefix() + spin->suffix() + spin->specialValueText());
    if (auto* box = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < box->count(); ++i) add(w, "item", box->itemText(i));
    if (auto* menu = qobject_cast<QMenu*>(w)) add(w, "menu", menu->title());
    if (auto* grid = dynamic_cast<rl::GridWidget*>(w))
      for (int c = 0; c < grid->columnCount(); ++c) add(w, "header", grid->cell(0, c));
  }
  return texts;
}

void expectNoJapanese(const QStringList& texts) {
  QStringList left;
  for (const QString& t : texts)
    if (t.contains(kJapanese)) left << t;
  QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
}

}  // namespace

class EnglishWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void theLanguageFollowsTheChoiceElseTheLocale() {
    struct Case {
      const char* chosen;
      const char* lcAll;
      const char* lcMessages;
      const char* lang;
      rl::UiLanguage expected;
    };
    using enum rl::UiLanguage;
    const Case cases[] = {
        {"", "", "", "", Japanese},
        {"", "", "", "C", Japanese},
        {"", "", "", "C.UTF-8", Japanese},
        {"", "", "", "C.utf8", Japanese},
        {"", "", "", "POSIX", Japanese},
        {"", "", "", "ja_JP.UTF-8", Japanese},
        {"", "", "", "ja_JP.eucJP@euro", Japanese},
        {"", "", "", "en_US.UTF-8", English},
        {"", "", "", "de_DE.UTF-8", English},
        {"", "", "", "jam_JM", English},
        {"", "en_GB.UTF-8", "", "ja_JP.UTF-8", English},
        {"", "C", "en_GB.UTF-8", "en_GB.UTF-8", Japanese},
        {"", "", "ja_JP.UTF-8", "en_US.UTF-8", Japanese},
        {"en", "", "", "ja_JP.UTF-8", English},
        {"en", "", "", "", English},
        {"ja", "de_DE.UTF-8", "", "", Japanese},
        {"fr", "", "", "ja_JP.UTF-8", Japanese},
    };
    for (const Case& c : cases)
      QVERIFY2(rl::chooseUiLanguage(c.chosen, c.lcAll, c.lcMessages, c.lang) == c.expected,
               qPrintable(QStringLiteral("%1|%2|%3|%4").arg(c.chosen, c.lcAll, c.lcMessages, c.lang)));
  }

  void everyWindowSpeaksEnglish() {
    QTemporaryDir folder;
    rl::ProgramWindows windows(folder.filePath(QStringLiteral("rastline2.Ini")));
    windows.main.show();
    windows.calibration.show();
    windows.entry.show();
    rl::ReadingOptionsDialog reading;
    // Qt's own texts follow: no Japanese of Qt's in its dialogs.
    std::unique_ptr<QFileDialog> files(rl::makeOpenImageDialog(nullptr));
    files->show();
    QCOMPARE(windows.main.windowTitle(), QStringLiteral("Convert images to DXF"));
    expectNoJapanese(shownTexts(&windows.main) + shownTexts(&windows.calibration) +
                     shownTexts(&windows.entry) + shownTexts(&reading) + shownTexts(files.get()));
  }

  // A fault shows its cause, the English line the command line prints.
  void errorsShowTheirEnglishCause() {
    const rl::Fault fault(rl::FaultKind::File, "cannot write plan.dxf", "plan.dxf に書き込めません");
    QCOMPARE(rl::errorText(fault), QStringLiteral("cannot write plan.dxf"));
    QCOMPARE(rl::errorText(std::runtime_error("out of range")), QStringLiteral("out of range"));
  }

  // Texts the walk cannot reach (messages, log lines, shape names): every
  // text lupdate finds in the windows' sources is translated.
  void everySourceTextHasItsEnglish() {
    QTemporaryDir folder;
    const QString list = folder.filePath(QStringLiteral("found.ts"));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(RASTLINE_SOURCE_DIR));
    lupdate.start(QStringLiteral(RASTLINE_LUPDATE),
                  {"-silent", "-I", ".", "-locations", "none", "app", "calibration/window",
                   "calibration/point_table.cpp", "widgets", "-ts", list});
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);
    QFile file(list);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    QStringList untranslated;
    int found = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == u"name") context = xml.readElementText();
      if (xml.name() != u"source") continue;
      const QString source = xml.readElementText();
      ++found;
      const QString english = QCoreApplication::translate(qPrintable(context), qPrintable(source));
      if (english == source || english.contains(kJapanese)) untranslated << context + u' ' + source;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(found > 50);
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
  }
};

int main(int argc, char** argv) {
  qputenv("RASTLINE2_LANG", "en");
  rl::RastlineApplication app(argc, argv);
  EnglishWindowsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "english_windows_test.moc"
