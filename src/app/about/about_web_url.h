#pragma once

#include <QString>

// The maker's web site shown on the About page. QUIVA_WEB_URL overrides the
// built-in address; only an http or https address is taken from it.
QString about_web_url();
