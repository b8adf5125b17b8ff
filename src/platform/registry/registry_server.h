#pragma once
// Inside the window registry: this program's side of it. It keeps the
// program's registered windows, listens for other programs' requests on the
// socket named after its process id in the registry folder, and keeps the
// titles file beside it up to date. The socket is made on the first
// registration and moved whenever the folder changes or the socket has been
// removed from under the program; both the socket and the titles file go with
// the object. A connection that does not finish its request in time, or sends
// an over-long one, is dropped.

#include "platform/registry/registry_base.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class LocalListener;

namespace RegistryDetail {

class Registry : public QObject {
public:
    // The one registry of this program, made on first use and owned by the
    // application object.
    static Registry& Instance();
    // The registry when it has been made, or nullptr: a search for another
    // copy's window, which may run before the application object exists,
    // makes none.
    static const Registry* Existing();

    ~Registry() override;

    void Add(QObject* window, const QString& title, WindowHooks hooks);

    // Publishes the new title of `window` when it is registered and changed.
    void SetTitle(QObject* window, const QString& title);

    // This program's registered windows, in the order they were registered.
    QList<RegisteredWindow> Windows() const;

    // Calls the window's show hook; false when there is no such window.
    bool Show(quint64 id, ShowCommand command, const QString& activationToken);

    // The window's state from its status hook (all false without one);
    // nullopt when there is no such window.
    std::optional<WindowStatus> Status(quint64 id) const;

private:
    struct Entry {
        quint64 id;
        QObject* window;
        QString title;
        WindowHooks hooks;
    };

    using QObject::QObject;

    void EnsureListening();
    void StopListening();
    void Publish();
    QByteArray Answer(const QByteArray& line);

    std::vector<Entry> entries_;
    quint64 nextId_ = 1;
    LocalListener* server_ = nullptr;
    QString folder_;
};

} // namespace RegistryDetail
