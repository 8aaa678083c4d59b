/*
 * Switches the engine's public symbols between export and import, depending on
 * KAVRI_ENGINE_LIBRARY.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KAVRI_ENGINE_LIBRARY)
#define KAVRI_ENGINE_EXPORT Q_DECL_EXPORT
#else
#define KAVRI_ENGINE_EXPORT Q_DECL_IMPORT
#endif
