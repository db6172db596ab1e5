#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace QZDroplex {

/// Carries jobs from any thread to this object's thread, run there in the order posted at later turns of its
/// event loop; jobs still queued when it is destroyed never run. The jobs wait behind a std::mutex, which
/// ThreadSanitizer sees, rather than in a functor queued through Qt's locks, which it cannot. (A small copy of
/// TNZelvoExtensionsUI::JobRelay: this library links no other deliverable.)
class JobRelay : public QObject {
public:
    explicit JobRelay(QObject* parent = nullptr) : QObject(parent) { }
    ~JobRelay() override;

    /// Any thread. The caller keeps the relay alive for the length of the call.
    void post(std::function<void()> job);

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
};

}
