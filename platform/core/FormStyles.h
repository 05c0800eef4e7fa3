#pragma once

enum class TFormStyle { fsNormal, fsStayOnTop };
using enum TFormStyle;

// When a dialog builds its controls: as it is created, or when it first opens, which keeps a
// program that may never open it from loading its fonts, pictures and widget code.
enum class TControlsCreation { AtCreation, AtFirstOpening };
