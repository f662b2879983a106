// A machine without Qt's image-format plugins (GIF and TIFF come as plugins)
// still starts the program, and the log says which formats cannot be read.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "app/RastlineU.h"
#include "imaging/imagekit.h"

class MissingFormatsTest : public QObject {
  Q_OBJECT

 private slots:
  void startupNamesTheFormatsThatCannotBeRead() {
    // The platform plugin is already loaded; image-format plugins load later
    // from these paths, of which none is left.
    QCoreApplication::setLibraryPaths({});
    QTemporaryDir dir;
    rl::TRastlineF window(dir.filePath("rastline2.Ini"));
    QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("開始\n読み込めない形式: GIF, TIFF"));

    // The built-in readers still work.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::black);
    QVERIFY(image.save(dir.filePath("still.png")));
    const rl::IKHandle handle = rl::IKFileLoad(dir.filePath("still.png"));
    QVERIFY(handle != 0);
    QCOMPARE(rl::MeasureImage(handle).width, 4);
    rl::IKFreeMemory(handle);
  }
};

QTEST_MAIN(MissingFormatsTest)
#include "missing_formats_test.moc"
