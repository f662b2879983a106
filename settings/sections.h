#pragma once
// Names of the settings file's sections and keys, all of them. Per-image
// sections are formed from the image-name field's text at the moment of each
// access; record/image_record.h reads and writes what they hold.
#include <QString>
#include <array>

namespace rl {

inline QString FileSection() { return QStringLiteral("ファイル"); }
inline QString ConversionSection(const QString& imageName) { return imageName + QStringLiteral("変換"); }
inline QString PointSection(const QString& imageName) { return imageName + QStringLiteral("座標"); }

inline QString inputNameKey() { return QStringLiteral("入力名"); }
inline QString outputNameKey() { return QStringLiteral("出力名"); }
inline QString correctionSwitchKey() { return QStringLiteral("座標補正"); }
inline QString pointCountKey() { return QStringLiteral("数"); }
// The reading options of ConversionSection(imageName).
inline QString whiteRuleKey() { return QStringLiteral("白判定"); }
inline QString speckSizeKey() { return QStringLiteral("ゴミ除去"); }
inline QString drawingUnitKey() { return QStringLiteral("単位"); }
inline QString outputModeKey() { return QStringLiteral("出力"); }
inline QString textReadingKey() { return QStringLiteral("文字"); }
inline QString layerModeKey() { return QStringLiteral("画層"); }
// The calibration's transform, when another than the bilinear one was chosen,
// and the projective one's parameters p1..p8.
inline QString transformKey() { return QStringLiteral("変換式"); }
inline const std::array<QString, 8>& projectiveKeys() {
  static const std::array<QString, 8> keys{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                           QStringLiteral("P4"), QStringLiteral("P5"), QStringLiteral("P6"),
                                           QStringLiteral("P7"), QStringLiteral("P8")};
  return keys;
}
// Of PointSection(imageName): the numbers of the switched-off points.
inline QString disabledPointsKey() { return QStringLiteral("無効"); }
// Keys of the coefficients A..H, in order.
inline const std::array<QString, 8>& coefficientKeys() {
  static const std::array<QString, 8> keys{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                           QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                           QStringLiteral("G"), QStringLiteral("H")};
  return keys;
}

}  // namespace rl
