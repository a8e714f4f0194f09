#pragma once
// The pictures built into the programs, by Qt resource path. Call InitAssets() once before
// the first picture is read (a static library's resources are not registered by themselves).

namespace qx {

inline constexpr const char* kNumberImage = ":/images/number.bmp";             // 158 x 24 digit strip
inline constexpr const char* kScoreBoardImage = ":/images/scorebord.bmp";      // 137 x 345 board
inline constexpr const char* kSheetImage = ":/images/sheet.bmp";               // 192 x 512 sprite sheet
inline constexpr const char* kLogoImage = ":/images/logo.bmp";                 // 138 x 88 title logo
inline constexpr const char* kIconImage = ":/images/quarx.ico";                // 32 x 32 and 16 x 16
inline constexpr const char* kEditorSheetImage = ":/images/editor_sheet.bmp";  // 192 x 224 sheet

// Registers the embedded pictures; calling it again does no harm.
void InitAssets();

}  // namespace qx
