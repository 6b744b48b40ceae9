// rtf.h: the "rtf" format: a Rich Text document that word processors
// (LibreOffice, Word) and unrtf read. Entry point: NewRtfWriter.
#pragma once

#include <memory>

#include "tools/common/toolcommon.h"
#include "tools/tintweb/format.h"
#include "tools/tintweb/page.h"

namespace tintweb {

std::unique_ptr<TextWriter> NewRtfWriter(const toolcommon::ToolState& state, const TextOptions& options,
                                         PageOutput* out);

}  // namespace tintweb
