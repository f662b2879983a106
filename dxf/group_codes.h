#pragma once
// The group codes this program writes (DXF R12), named by what their value
// holds where it writes them; one code serves several meanings.
namespace rl::dxf {

inline constexpr int kStructure = 0;     // SECTION, TABLE, an entry's or an entity's type, ENDSEC, EOF
inline constexpr int kTextValue = 1;     // a TEXT's string; $ACADVER's release
inline constexpr int kName = 2;          // a section's, table's or entry's name
inline constexpr int kDescription = 3;   // a line type's; $DWGCODEPAGE's code page
inline constexpr int kLineTypeName = 6;  // an entity's or a layer's line type
inline constexpr int kLayerName = 8;
inline constexpr int kVariable = 9;  // a header variable's name
inline constexpr int kX = 10;        // the first point: a line's start, a centre, a vertex
inline constexpr int kEndX = 11;
inline constexpr int kY = 20;
inline constexpr int kZ = 30;  // a header point's, 0 in a flat drawing
inline constexpr int kEndY = 21;
inline constexpr int kRadius = 40;
inline constexpr int kTextHeight = 40;
inline constexpr int kPatternLength = 40;
inline constexpr int kBulge = 42;
inline constexpr int kDashLength = 49;  // negative for a gap
inline constexpr int kStartAngle = 50;
inline constexpr int kRotation = 50;
inline constexpr int kEndAngle = 51;
inline constexpr int kColour = 62;
inline constexpr int kVerticesFollow = 66;
inline constexpr int kFlags = 70;  // also a header variable's and a table's count
inline constexpr int kAlignment = 72;
inline constexpr int kDashCount = 73;

}  // namespace rl::dxf
