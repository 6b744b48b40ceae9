// latex.h: the "latex" format: a LaTeX document (or, with --fragment, the
// alltt environment alone) that pdflatex compiles with the packages of a
// base installation. Entry point: NewLatexWriter.
#pragma once

#include <memory>

#include "tools/common/toolcommon.h"
#include "tools/tintweb/format.h"
#include "tools/tintweb/page.h"

namespace tintweb {

std::unique_ptr<TextWriter> NewLatexWriter(const toolcommon::ToolState& state, const TextOptions& options,
                                           PageOutput* out);

}  // namespace tintweb
