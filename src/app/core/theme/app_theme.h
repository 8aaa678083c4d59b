#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kavri::theme {

// The program's fixed colours, outside either theme.
namespace palette {
inline constexpr QRgb accent = 0xFF7C3AED;
inline constexpr QRgb success = 0xFF10B981;
inline constexpr QRgb warning = 0xFFF59E0B;
inline constexpr QRgb error = 0xFFEF4444;
inline constexpr QRgb muted = 0xFF9CA3AF;
inline constexpr QRgb darkSurface = 0xFF1F2937;
inline constexpr QRgb darkPage = 0xFF0A0A0A;
inline constexpr QRgb lightPage = 0xFFF3F4F6;
inline constexpr QRgb starDisplay = 0xFFFBBF24;
// The "Top Provider" trust badge.
inline constexpr QRgb premium = 0xFF8B5CF6;
} // namespace palette

// One of the two fixed themes: colour roles and the colours of the shared component looks. Views
// read the current one from AppContext.theme; they are plain values built on every read.
class AppTheme
{
    Q_GADGET
    QML_VALUE_TYPE(appTheme)
    Q_PROPERTY(bool isDark READ isDark CONSTANT)
    // Colour roles: five fixed, the rest derived from the accent seed.
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    // Component looks.
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground CONSTANT)
    Q_PROPERTY(QColor card MEMBER card CONSTANT)
    Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
    Q_PROPERTY(QColor inputFocusBorder MEMBER inputFocusBorder CONSTANT)
    Q_PROPERTY(QColor buttonBackground MEMBER buttonBackground CONSTANT)
    Q_PROPERTY(QColor buttonText MEMBER buttonText CONSTANT)
    Q_PROPERTY(QColor bottomBarBackground MEMBER bottomBarBackground CONSTANT)
    Q_PROPERTY(QColor bottomBarSelected MEMBER bottomBarSelected CONSTANT)
    Q_PROPERTY(QColor bottomBarUnselected MEMBER bottomBarUnselected CONSTANT)
    // Behind the centred column on wide windows.
    Q_PROPERTY(QColor backdrop MEMBER backdrop CONSTANT)
    // Text on the page: the strongest and the muted one.
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor mutedText MEMBER mutedText CONSTANT)
    // Body text of long reading (legal pages).
    Q_PROPERTY(QColor bodyText MEMBER bodyText CONSTANT)
    // Pages of forms (sign-in): white in light, near black in dark.
    Q_PROPERTY(QColor formBackground MEMBER formBackground CONSTANT)
    Q_PROPERTY(QColor outlinedBorder MEMBER outlinedBorder CONSTANT)
    Q_PROPERTY(QColor outlinedText MEMBER outlinedText CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    // Behind modal sheets and dialogs, over the column only.
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    // The ring around the control that has the keyboard focus.
    Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)
    // The accent, faint (icon badges) and faded (a disabled main action).
    Q_PROPERTY(QColor accentTint MEMBER accentTint CONSTANT)
    Q_PROPERTY(QColor accentDisabled MEMBER accentDisabled CONSTANT)
    // The hairline under an app bar while content scrolls under it.
    Q_PROPERTY(QColor appBarHairline MEMBER appBarHairline CONSTANT)
    Q_PROPERTY(QColor shimmerBase MEMBER shimmerBase CONSTANT)
    Q_PROPERTY(QColor shimmerHighlight MEMBER shimmerHighlight CONSTANT)
    // Fixed in both themes: the dark code page, counters, the verified tick, brand and splash colours.
    Q_PROPERTY(QColor darkPage MEMBER darkPage CONSTANT)
    Q_PROPERTY(QColor darkField MEMBER darkField CONSTANT)
    Q_PROPERTY(QColor onDark MEMBER onDark CONSTANT)
    Q_PROPERTY(QColor onDarkMuted MEMBER onDarkMuted CONSTANT)
    Q_PROPERTY(QColor badge MEMBER badge CONSTANT)
    Q_PROPERTY(QColor verified MEMBER verified CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor successTint MEMBER successTint CONSTANT)
    Q_PROPERTY(QColor avatarTint MEMBER avatarTint CONSTANT)
    Q_PROPERTY(QColor heartBackdrop MEMBER heartBackdrop CONSTANT)
    Q_PROPERTY(QColor heartSaved MEMBER heartSaved CONSTANT)
    Q_PROPERTY(QColor splashTop MEMBER splashTop CONSTANT)
    Q_PROPERTY(QColor splashBottom MEMBER splashBottom CONSTANT)
    Q_PROPERTY(QColor splashGlow MEMBER splashGlow CONSTANT)
    Q_PROPERTY(QColor googleBlue MEMBER googleBlue CONSTANT)
    Q_PROPERTY(QColor googleGreen MEMBER googleGreen CONSTANT)
    Q_PROPERTY(QColor googleYellow MEMBER googleYellow CONSTANT)
    Q_PROPERTY(QColor googleRed MEMBER googleRed CONSTANT)
    // Stars: shown ratings and the rating a user picks.
    Q_PROPERTY(QColor starDisplay MEMBER starDisplay CONSTANT)
    Q_PROPERTY(QColor starInput MEMBER starInput CONSTANT)
    // Sizes shared by the component looks.
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int buttonHeight MEMBER buttonHeight CONSTANT)
    Q_PROPERTY(int inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(int focusRingWidth MEMBER focusRingWidth CONSTANT)
    Q_PROPERTY(int bottomBarHeight MEMBER bottomBarHeight CONSTANT)
    // Gaps of a form column: between fields, and between groups.
    Q_PROPERTY(int formGap MEMBER formGap CONSTANT)
    Q_PROPERTY(int sectionGap MEMBER sectionGap CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
public:
    static AppTheme light();
    static AppTheme dark();
    // Between two themes, for the animated change: colours mixed at t (0 gives a, 1 gives b), the
    // brightness of the nearer one.
    static AppTheme lerp(const AppTheme &a, const AppTheme &b, double t);

    bool isDark() const { return m_dark; }

    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, surface, onSurface,
        onSurfaceVariant, surfaceVariant, outline, outlineVariant, error, onError;
    QColor pageBackground, appBarBackground, appBarForeground, card, inputFill, inputFocusBorder,
        buttonBackground, buttonText, bottomBarBackground, bottomBarSelected, bottomBarUnselected, backdrop,
        text, mutedText;
    QColor bodyText, formBackground, outlinedBorder, outlinedText, divider, scrim, focusRing, accentTint,
        accentDisabled, appBarHairline, shimmerBase, shimmerHighlight;
    QColor darkPage = QColor::fromRgb(palette::darkPage);
    QColor darkField = QColor::fromRgb(palette::darkSurface);
    QColor onDark = QColor::fromRgb(0xFFFFFFFF);
    QColor onDarkMuted = QColor::fromRgba(0x8CFFFFFF);
    QColor badge = QColor::fromRgb(palette::error);
    QColor verified = QColor::fromRgb(0xFF1D9BF0);
    // Listing cards: the "Featured" badge and service titles, their tints, the heart's circle and fill.
    QColor success = QColor::fromRgb(palette::success);
    QColor successTint = QColor::fromRgba(0x1F10B981);
    QColor avatarTint = QColor::fromRgba(0x267C3AED);
    QColor heartBackdrop = QColor::fromRgba(0x73000000);
    QColor heartSaved = QColor::fromRgb(0xFFFF5252);
    QColor splashTop = QColor::fromRgb(0xFF4C1D95);
    QColor splashBottom = QColor::fromRgb(0xFF0D0D1A);
    QColor splashGlow = QColor::fromRgb(0xFF8B5CF6);
    QColor googleBlue = QColor::fromRgb(0xFF4285F4);
    QColor googleGreen = QColor::fromRgb(0xFF34A853);
    QColor googleYellow = QColor::fromRgb(0xFFFBBC05);
    QColor googleRed = QColor::fromRgb(0xFFEA4335);
    QColor starDisplay = QColor::fromRgb(palette::starDisplay);
    QColor starInput = QColor::fromRgb(palette::warning);
    int cardRadius = 16;
    int buttonRadius = 12;
    int buttonHeight = 52;
    int inputRadius = 12;
    int focusRingWidth = 2;
    int bottomBarHeight = 56;
    int formGap = 16;
    int sectionGap = 24;
    QString fontFamily = QStringLiteral("Inter");

private:
    bool m_dark = false;
};

} // namespace kavri::theme

Q_DECLARE_METATYPE(kavri::theme::AppTheme)
