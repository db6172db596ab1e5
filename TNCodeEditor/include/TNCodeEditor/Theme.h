#pragma once

namespace TNCodeEditor {

/// The two appearances the editor's colours follow. Offered to the host; the editor itself follows its view's
/// palette.
enum class Theme { light, dark };

}
