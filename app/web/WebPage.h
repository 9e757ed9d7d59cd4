#pragma once
// The page a browser opens: one HTML document with its style and script inline, nothing
// fetched from elsewhere. It asks /api/status every second and reloads the chart picture
// when a new snapshot has come.

#include <QByteArray>

QByteArray WebPageHtml();
