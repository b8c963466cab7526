// Answers modal dialogs the way a user would: a list of steps, each acting on the next modal
// dialog of its type once QApplication::activeModalWidget() shows it. A modal dialog that no step
// expects is recorded and rejected, so that a test never hangs on it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class ModalScript {
  public:
    ModalScript() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    ~ModalScript() { timer_.stop(); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Adds a step for the next modal dialog of type T.
    template <typename T>
    ModalScript& Then(std::function<void(T*)> act) {
        steps_.push_back([act](QWidget* widget) {
            auto* dialog = qobject_cast<T*>(widget);
            if (dialog == nullptr) return false;
            act(dialog);
            return true;
        });
        return *this;
    }

    // Every step has acted.
    bool Done() const { return steps_.empty(); }
    // Class names of the modal dialogs that no step expected (they were rejected).
    QStringList unexpected;

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || busy_) return;
        busy_ = true;
        if (!steps_.empty() && steps_.front()(modal)) {
            steps_.pop_front();
        } else if (steps_.empty() || !qobject_cast<QDialog*>(modal)) {
            unexpected << modal->metaObject()->className();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        } else {
            // A dialog of another type than the next step expects.
            unexpected << modal->metaObject()->className();
            qobject_cast<QDialog*>(modal)->reject();
        }
        busy_ = false;
    }

    std::deque<std::function<bool(QWidget*)>> steps_;
    QTimer timer_;
    bool busy_ = false;
};
