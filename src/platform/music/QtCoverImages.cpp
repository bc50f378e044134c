/*
 * Decodes cover bytes with QImageReader after size checks, and fetches covers over HTTPS. The byte
 * limit is enforced while downloading and again before decoding. download answers through done
 * asynchronously, with nullptr for a refused address, an error or an oversized body; decode is
 * synchronous.
 */
#include "platform/music/QtCoverImages.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace brimlet {
namespace {

// Passed to setMaximumRedirectsAllowed; a longer chain ends the reply with an error.
constexpr int kMaxRedirects = 5;
// Covers are small pictures; anything larger is refused before it is decoded.
constexpr int kMaxImageSide = 4096;

bool isHttps(const QUrl &url)
{
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

} // namespace

QtCoverImages::QtCoverImages(QObject *parent) : QtCoverImages(Limits{}, parent) {}

QtCoverImages::QtCoverImages(Limits limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_network(new QNetworkAccessManager(this))
{
}

std::shared_ptr<const CoverImage> QtCoverImages::decode(const std::vector<std::uint8_t> &bytes)
{
    if (bytes.empty() || static_cast<qint64>(bytes.size()) > m_limits.maxBytes) {
        return nullptr;
    }
    // fromRawData wraps the vector's bytes without copying; they outlive data, buffer and reader,
    // which all end with this call.
    QByteArray data = QByteArray::fromRawData(
        reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The header size is checked before read(); when the reader cannot tell the size, the check is
    // skipped and the picture is decoded anyway.
    if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide)) {
        return nullptr;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return nullptr;
    }
    // The original bytes are kept alongside the decoded dimensions.
    return std::make_shared<const CoverImage>(CoverImage{bytes, image.width(), image.height()});
}

void QtCoverImages::download(
    const std::string &address, std::function<void(std::shared_ptr<const CoverImage>)> done)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!isHttps(url)) {
        // Deferred so that done never runs inside download, as on the network path.
        QTimer::singleShot(0, this, [done = std::move(done)] { done(nullptr); });
        return;
    }
    QNetworkRequest request(url);
    // Redirects may only stay on https; anything else ends the download.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(static_cast<int>(m_limits.timeout.count()));
    QNetworkReply *reply = m_network->get(request);
    // Checks each redirect target itself, on top of the redirect policy, and aborts if it leaves
    // https.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (!isHttps(target)) {
            reply->abort();
        }
    });
    const qint64 maxBytes = m_limits.maxBytes;
    connect(reply, &QNetworkReply::downloadProgress, reply,
        [reply, maxBytes](qint64 received, qint64 total) {
            // total is -1 when the server sends no length, so then only received can trip the
            // limit; abort leads to finished with an error.
            if (received > maxBytes || total > maxBytes) {
                reply->abort();
            }
        });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        reply->deleteLater();
        // The final URL is checked again after any redirects.
        const QByteArray body = reply->error() == QNetworkReply::NoError && isHttps(reply->url())
            ? reply->readAll()
            : QByteArray();
        if (body.isEmpty() || body.size() > m_limits.maxBytes) {
            done(nullptr);
            return;
        }
        done(decode(std::vector<std::uint8_t>(body.begin(), body.end())));
    });
}

} // namespace brimlet
