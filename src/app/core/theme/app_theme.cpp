/*
 * Builds the light and dark themes as plain values and blends between them. Both builders start
 * from a default-constructed theme, whose in-class initialisers already supply the sizes, the font
 * and the colours shared by both, then assign the roles listed here from the palette constants or
 * from literals. Blending takes two finished themes and a position, so a theme that is itself a
 * blend can serve as a starting point. Nothing is cached or shared, and each call returns an
 * independent copy.
 */
#include "core/theme/app_theme.h"

namespace kavri::theme {

// The roles beyond the five fixed ones are the tonal-spot tones of the accent seed at standard
// contrast (light: tone 40/90/10 for primary and its container, neutral tones for the surfaces).
namespace {
// Blends each channel linearly, alpha included. With t strictly between 0 and 1 every result lies
// between its two inputs, so it stays in the 0 to 1 range that fromRgbF expects; the caller keeps
// t inside those bounds.
QColor mix(const QColor &a, const QColor &b, double t)
{
    auto channel = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()), channel(a.alphaF(), b.alphaF()));
}
} // namespace

AppTheme AppTheme::lerp(const AppTheme &a, const AppTheme &b, double t)
{
    // The ends return exact copies, free of float rounding, and a t outside 0 to 1 is clamped to
    // the nearer end.
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    // Whatever the loop below does not mix, such as the dark flag, sizes and font, comes whole
    // from the nearer theme; t = 0.5 already counts as b.
    AppTheme r = t < 0.5 ? a : b;
    // Pointers to members let one loop serve every listed role. A colour left out of the list
    // switches at t = 0.5 instead of fading, so a new role that should fade has to be added here.
    // For example, surface going from light (red 255) to dark (red 31) at t = 0.25 has red 255 -
    // 224 * 0.25 = 199.
    for (QColor AppTheme::*role :
         {&AppTheme::primary, &AppTheme::onPrimary, &AppTheme::primaryContainer, &AppTheme::onPrimaryContainer,
          &AppTheme::secondary, &AppTheme::surface, &AppTheme::onSurface, &AppTheme::onSurfaceVariant,
          &AppTheme::surfaceVariant, &AppTheme::outline, &AppTheme::outlineVariant, &AppTheme::error,
          &AppTheme::onError, &AppTheme::pageBackground, &AppTheme::appBarBackground, &AppTheme::appBarForeground,
          &AppTheme::card, &AppTheme::inputFill, &AppTheme::inputFocusBorder, &AppTheme::buttonBackground,
          &AppTheme::buttonText, &AppTheme::bottomBarBackground, &AppTheme::bottomBarSelected,
          &AppTheme::bottomBarUnselected, &AppTheme::backdrop, &AppTheme::text, &AppTheme::mutedText,
          &AppTheme::starDisplay, &AppTheme::starInput})
        r.*role = mix(a.*role, b.*role, t);
    return r;
}

AppTheme AppTheme::light()
{
    AppTheme t;
    t.m_dark = false;
    // fromRgb ignores the alpha byte and gives an opaque colour; a translucent role would need
    // fromRgba.
    t.primary = QColor::fromRgb(palette::accent);
    t.onPrimary = QColor::fromRgb(0xFFFFFFFF);
    t.primaryContainer = QColor::fromRgb(0xFFEADDFF);
    t.onPrimaryContainer = QColor::fromRgb(0xFF25005A);
    t.secondary = QColor::fromRgb(palette::success);
    t.surface = QColor::fromRgb(0xFFFFFFFF);
    t.onSurface = QColor::fromRgb(0xFF1D1B20);
    t.onSurfaceVariant = QColor::fromRgb(0xFF49454F);
    t.surfaceVariant = QColor::fromRgb(0xFFE7E0EB);
    t.outline = QColor::fromRgb(0xFF7A757F);
    t.outlineVariant = QColor::fromRgb(0xFFCAC4CF);
    t.error = QColor::fromRgb(palette::error);
    t.onError = QColor::fromRgb(0xFFFFFFFF);

    t.pageBackground = QColor::fromRgb(palette::lightPage);
    t.appBarBackground = QColor::fromRgb(0xFFFFFFFF);
    t.appBarForeground = QColor::fromRgb(0xFF0A0A0A);
    t.card = QColor::fromRgb(0xFFFFFFFF);
    t.inputFill = QColor::fromRgb(palette::lightPage);
    t.inputFocusBorder = QColor::fromRgb(palette::accent);
    t.buttonBackground = QColor::fromRgb(palette::accent);
    t.buttonText = QColor::fromRgb(0xFFFFFFFF);
    t.bottomBarBackground = QColor::fromRgb(0xFFFFFFFF);
    t.bottomBarSelected = QColor::fromRgb(palette::accent);
    t.bottomBarUnselected = QColor::fromRgb(palette::muted);
    // Slightly darker than the page, so the centred column stands out from its surroundings.
    t.backdrop = QColor::fromRgb(0xFFE5E7EB);
    t.text = QColor::fromRgb(0xFF0A0A0A);
    t.mutedText = QColor::fromRgb(palette::muted);
    t.starDisplay = QColor::fromRgb(palette::starDisplay);
    t.starInput = QColor::fromRgb(palette::warning);
    return t;
}

AppTheme AppTheme::dark()
{
    AppTheme t;
    t.m_dark = true;
    t.primary = QColor::fromRgb(palette::accent);
    t.onPrimary = QColor::fromRgb(0xFFFFFFFF);
    // The container pair turns round in the dark: 0xFFEADDFF, the light theme's container, becomes
    // the text colour on a deeper container.
    t.primaryContainer = QColor::fromRgb(0xFF5A1CC4);
    t.onPrimaryContainer = QColor::fromRgb(0xFFEADDFF);
    t.secondary = QColor::fromRgb(palette::success);
    t.surface = QColor::fromRgb(palette::darkSurface);
    t.onSurface = QColor::fromRgb(0xFFE6E0E9);
    t.onSurfaceVariant = QColor::fromRgb(0xFFCAC4CF);
    t.surfaceVariant = QColor::fromRgb(0xFF49454F);
    t.outline = QColor::fromRgb(0xFF948F99);
    t.outlineVariant = QColor::fromRgb(0xFF49454F);
    t.error = QColor::fromRgb(palette::error);
    t.onError = QColor::fromRgb(0xFFFFFFFF);

    t.pageBackground = QColor::fromRgb(palette::darkPage);
    t.appBarBackground = QColor::fromRgb(palette::darkSurface);
    t.appBarForeground = QColor::fromRgb(0xFFFFFFFF);
    t.card = QColor::fromRgb(palette::darkSurface);
    t.inputFill = QColor::fromRgb(palette::darkSurface);
    t.inputFocusBorder = QColor::fromRgb(palette::accent);
    t.buttonBackground = QColor::fromRgb(palette::accent);
    t.buttonText = QColor::fromRgb(0xFFFFFFFF);
    t.bottomBarBackground = QColor::fromRgb(palette::darkSurface);
    t.bottomBarSelected = QColor::fromRgb(palette::accent);
    t.bottomBarUnselected = QColor::fromRgb(0xFF4B5563);
    // Same colour as the page, so in the dark the column has no visible edge against the backdrop.
    t.backdrop = QColor::fromRgb(palette::darkPage);
    t.text = QColor::fromRgb(0xFFFFFFFF);
    t.mutedText = QColor::fromRgb(palette::muted);
    t.starDisplay = QColor::fromRgb(palette::starDisplay);
    t.starInput = QColor::fromRgb(palette::warning);
    return t;
}

} // namespace kavri::theme
