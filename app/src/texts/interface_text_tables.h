#pragma once

// The per-language tables behind the catalogue, one file each.

#include <span>

#include "brisle/editor/interface_texts.h"

namespace brisle::editor {

std::span<const InterfaceText> englishTexts();
std::span<const InterfaceText> arabicTexts();

}  // namespace brisle::editor
