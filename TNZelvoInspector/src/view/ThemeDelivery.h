#pragma once

#include <Platform/Cancellable.h>
#include <TNTailwind/ZelvoTheme.h>
#include <TNZelvoExtensionsUI/JobRelay.h>

#include <QPointer>
#include <QWidget>

namespace TNZelvoInspector {

/// Subscribes `row` to one of the theme's change subjects, received on the main queue: each change reaches
/// `receive` a turn of the event loop later, also when sent on the main thread, and never after the row is gone.
template <class Row, class F>
Platform::AnyCancellable receiveThemeChanges(Row& row, const TNTailwind::ZelvoTheme::Subject& subject, F receive)
{
    QPointer<Row> weak(&row);
    return subject.sink([weak, receive](const std::shared_ptr<TNTailwind::ZelvoTheme>& theme) {
        TNZelvoExtensionsUI::postToApplicationThread([weak, receive, theme] {
            if (weak)
                receive(*weak, theme);
        });
    });
}

}
