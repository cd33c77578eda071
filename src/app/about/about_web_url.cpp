/*
 * Takes the web address from the environment if it is acceptable, otherwise the built-in one.
 */
#include "app/about/about_web_url.h"

#include <QUrl>
#include <QtGlobal>

namespace {

const char* const kDefaultWebUrl = "https://tambo.example/";

}  // namespace

QString about_web_url() {
    const QString value = qEnvironmentVariable("QUIVA_WEB_URL").trimmed();
    const QUrl url(value, QUrl::StrictMode);
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    return web ? url.toString() : QString::fromLatin1(kDefaultWebUrl);
}
