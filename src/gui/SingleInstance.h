#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;

namespace ondrelle::gui {

/// One running program per user session: a second launch hands its files to the first through
/// a local socket and ends.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    /// The socket of this user's session (in the runtime folder).
    [[nodiscard]] static QString defaultServerName();

    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Sends the files (absolute paths; none: just come to the front) to a running program.
    /// False when none answers within the timeout.
    [[nodiscard]] bool handOver(const QStringList& files, int timeoutMs = 1000) const;
    /// Becomes the program that receives; `received` gets each launch's files. False when the
    /// socket cannot be made.
    bool listen(std::function<void(const QStringList& files)> received);

private:
    QString name_;
    QLocalServer* server_ = nullptr;
    std::function<void(const QStringList&)> received_;
};

} // namespace ondrelle::gui
