/*
 * Declares a CoverImages implementation backed by Qt. Its limits cap the download time and a
 * cover's byte size, checked both on the wire and before decoding, and it owns its network manager
 * as a child object.
 */
#pragma once

#include "core/music/CoverImages.h"

#include <QObject>

#include <chrono>

class QNetworkAccessManager;

namespace brimlet {

/// Decodes covers with Qt's image readers and downloads them over HTTPS only.
class QtCoverImages final : public QObject, public CoverImages
{
    Q_OBJECT

public:
    struct Limits {
        std::chrono::milliseconds timeout{10000};
        // 8 MiB, that is 8,388,608 bytes.
        qint64 maxBytes = 8 * 1024 * 1024;
    };

    // Uses the default Limits.
    explicit QtCoverImages(QObject *parent = nullptr);
    QtCoverImages(Limits limits, QObject *parent);

    std::shared_ptr<const CoverImage> decode(const std::vector<std::uint8_t> &bytes) override;
    void download(const std::string &address,
        std::function<void(std::shared_ptr<const CoverImage>)> done) override;

private:
    Limits m_limits;
    // Created in the constructor with this as its parent, so it is freed with this object.
    QNetworkAccessManager *m_network;
};

} // namespace brimlet
