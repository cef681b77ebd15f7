#include <ZemvoInternal/TimeStampFile.h>

#include <ZemvoInternal/ServiceMessages.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <utility>

namespace qorv::TimeStampFile {

namespace {

Reading Failed(Reading& reading, std::wstring message)
{
    reading.timeStamp = -1;
    reading.errorMessage = std::move(message);
    return reading;
}

} // namespace

Reading Read(const std::function<QString()>& composePath)
{
    namespace Messages = ServiceMessages;
    Reading reading;
    try {
        reading.path = composePath();
        // One QFileInfo answers both questions below from a single stat of the path.
        const QFileInfo info(reading.path);
        if (!info.exists()) {
            return Failed(reading, Messages::TimeStampFileMissing(reading.path));
        }
        // Opening a FIFO or a device would block the caller's thread, often the host's UI
        // thread, until some writer turns up: only a regular file is read.
        QFile file(reading.path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            return Failed(reading, Messages::FileNotOpened(reading.path));
        }
        const QByteArray content = file.readAll();
        file.close();

        const QStringList lines = QString::fromUtf8(content).split(
            QStringLiteral("\r\n"), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (lines.isEmpty()) {
            return Failed(reading, Messages::TimeStampNotFound());
        }
        bool converted = false;
        const qlonglong timeStamp = lines.first().toLongLong(&converted, 10);
        if (!converted) {
            return Failed(reading, Messages::TimeStampNotParsed());
        }
        reading.timeStamp = timeStamp;
        reading.errorMessage.clear();
        return reading;
    } catch (const std::exception& exception) {
        return Failed(reading, Messages::FromException(exception));
    }
}

} // namespace qorv::TimeStampFile
