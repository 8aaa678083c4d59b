/*
 * Supplies the English wording of two legal pages, both to C++ callers and to QML. Each text
 * starts as a UTF-8 literal, passes through section(), which has fill() put the operator's details
 * into the body, and ends up in a list that is built on first use and kept from then on. C++ reads
 * these lists by reference, while the LegalTexts getters wrap the same sections in a QVariantList
 * for the views. The headings and the date line stand apart from the lists and take no
 * placeholders.
 */
#include "features/legal/legal_texts.h"

#include <utility>

namespace kavri::legal {

namespace {

// Bodies name the operator and its addresses through {placeholders}, filled in once from
// operatorInfo so that a changed address cannot go stale in one section.
QString fill(const char *text)
{
    // The literals hold characters outside ASCII, such as bullets, dashes and emoji, so the bytes
    // must be decoded as UTF-8. Read as Latin-1, each bullet would turn into three wrong
    // characters, because it takes three bytes in UTF-8.
    QString result = QString::fromUtf8(text);
    // The keys carry their braces, so the ordinary word "country" in a sentence is left alone. The
    // braces also keep one key from matching inside another, and no value contains a key, so the
    // order of the rows does not affect the result. A new placeholder needs a row here: a key that
    // is not listed stays in the body as typed, braces included, and nothing reports it. The pairs
    // hold plain pointers, which is fine because the operatorInfo arrays live as long as the
    // program.
    const std::pair<const char *, const char *> values[] = {
        {"{company}", operatorInfo::company},           {"{city}", operatorInfo::city},
        {"{country}", operatorInfo::country},           {"{contactEmail}", operatorInfo::contactEmail},
        {"{supportEmail}", operatorInfo::supportEmail}, {"{privacyEmail}", operatorInfo::privacyEmail},
        {"{termsUrl}", operatorInfo::termsUrl},         {"{privacyUrl}", operatorInfo::privacyUrl},
    };
    // Each pass replaces every occurrence of one key, matching upper and lower case exactly, and
    // leaves the text unchanged when the key is absent. In the terms' section 13, the pass for
    // {city} writes "Nairobi" once and the pass for {country} writes "Kenya" in both places, so
    // the courts become those of "Nairobi, Kenya". The keys are plain ASCII, so Latin-1 reads them
    // exactly; the values are decoded as UTF-8 and may therefore hold accented letters.
    for (const auto &[key, value] : values)
        result.replace(QLatin1String(key), QString::fromUtf8(value));
    return result;
}

// Only the body goes through fill(), so a placeholder in a title would be shown with its braces.
// Both parameters have the same type, and swapping them compiles without complaint. The number is
// part of the title and is typed by hand: nothing derives it from the position in the list, so
// inserting or removing a section means renumbering the titles after it.
LegalSection section(const char *title, const char *body)
{
    // The values are matched to the members of LegalSection by position, title first. Both members
    // are QStrings, so changing their order in the class would swap heading and body here without
    // a compile error.
    return LegalSection{QString::fromUtf8(title), fill(body)};
}

// Turns the typed list into one whose elements QML can read through the title and body properties
// of LegalSection. Order and length stay the same, and an empty list gives an empty result. The
// strings are shared with the source list and not duplicated, since copying a QString only adds a
// reference to its data.
QVariantList toVariantList(const QList<LegalSection> &sections)
{
    QVariantList list;
    // The final length is known beforehand, so the list need not grow step by step: 27 sections
    // for the terms, 10 for the privacy policy.
    list.reserve(sections.size());
    // The list is const, so the loop cannot detach it from its shared data, and the reference
    // avoids an extra copy of each section before fromValue() makes the one that the variant
    // keeps.
    for (const LegalSection &s : sections)
        list.append(QVariant::fromValue(s));
    return list;
}

} // namespace

// The static member LegalTexts::termsHeader() has the same name and forwards to this function with
// the legal:: qualifier. Without that qualifier the member would find itself first and call itself
// without end.
QString termsHeader()
{
    // QStringLiteral lays out the string data at compile time, so a call does no decoding. It also
    // means that fill() never sees this text, and an operator placeholder put here would stay as
    // typed.
    return QStringLiteral("Terms & Conditions");
}

// LegalTexts::privacyHeader() reaches this function through the legal:: qualifier, for the same
// reason as with the terms heading.
QString privacyHeader()
{
    // The marketplace name is typed out here, as it is in the bodies. Only the operator's company
    // name comes from operatorInfo, so changing operatorInfo::company alters the sections that
    // quote it but not this heading.
    return QStringLiteral("KAVRI Privacy Policy");
}

// The date is typed by hand and has no link to the section lists, so an edit to their wording must
// be matched by an edit here. Both documents promise this to the reader: section 12 of the terms
// for important changes, section 9 of the privacy policy for every change. As the line serves both
// pages, a new date for one appears on the other as well.
QString lastUpdatedLine()
{
    // Both documents quote the label "Last updated" in their sections on changes, so a different
    // label here needs the same change in those two bodies.
    return QStringLiteral("Last updated: June 2026");
}

// Every call returns the same list, which lives until the program ends, so callers may keep the
// reference while the program runs but cannot alter the list through it. List positions count from
// 0 and titles from 1: section 7 is at position 6. The bodies also refer to each other by number,
// and these references are plain text. Sections 5 and 24 point to 9, section 4 to 7, section 8 to
// 14 and section 13 to 25, so renumbering must follow them too.
const QList<LegalSection> &termsSections()
{
    // The bodies are raw literals, which keep every line break and leading space. That is why
    // their lines start at the left edge, and why the closing mark follows the last word directly:
    // a break before it would become part of the text. A body must not contain a closing
    // parenthesis followed at once by a double quote, as that ends the literal; the reverse order,
    // as after "Terms" in section 1, is fine. Titles are ordinary literals, so section 19 has to
    // escape its quotes.
    static const QList<LegalSection> sections{
        section("1. Acceptance of Terms",
                R"(Welcome to KAVRI. These Terms & Conditions (the "Terms") govern your access to and use of the KAVRI marketplace, including our website and our mobile and desktop applications (together, the "Platform"), operated by {company} ("KAVRI", "we", "us" or "our").

By creating an account, browsing listings or otherwise using the Platform, you confirm that you have read, understood and agree to be bound by these Terms and by our Privacy Policy. If you do not agree, you must not use the Platform.

These Terms apply to everyone who uses the Platform: buyers, sellers and visitors browsing without an account.)"),
        section("2. Description of Service",
                R"(KAVRI is an online marketplace where individuals and businesses can:

• List products for sale, and browse and buy products listed by others
• Offer services and book the services of others
• Create shop and business pages to present what they offer
• Message other users about listings, orders and bookings
• Run advertising campaigns to promote their listings

KAVRI provides the venue and the tools that connect buyers and sellers. We are not a party to any transaction between users: the contract of sale or service is made directly between the buyer and the seller.)"),
        section("3. Account Registration",
                R"(You need an account to use most features of the Platform, such as posting listings, sending messages, ordering and booking. When you register, you agree to:

• Provide true, accurate and complete information, and keep it up to date
• Keep your password and sign-in codes safe and confidential
• Not share your account or let anyone else use it
• Tell us straight away if you suspect that someone is misusing your account
• Be at least 18 years old, or 16 to 17 years old with the consent of a parent or legal guardian

You are responsible for everything that happens under your account. We may suspend or close accounts that give false information, break these Terms or put other users at risk.)"),
        section("4. Seller Obligations",
                R"(If you list products or services on KAVRI, you must:

• Only list items and services that you own or are legally allowed to sell
• Describe your items truthfully, including their condition, price and any defects, and use genuine photos
• Not list prohibited items (see Section 7)
• Honour the orders and bookings you accept, at the price and on the terms you advertised
• Answer buyers' questions and messages promptly and politely
• Obey all applicable laws, including consumer protection, tax and licensing rules
• Pay on time any fees that apply to your listings, sales or advertising)"),
        section("5. Buyer Obligations",
                R"(If you buy products or book services on KAVRI, you must:

• Complete the purchases you commit to and pay the agreed price
• Deal with sellers honestly and in good faith
• Not make false claims, fraudulent returns or unjustified chargebacks
• Use the dispute process in Section 9 if something goes wrong
• Inspect items when you receive or collect them, and raise any problem with the seller promptly)"),
        section("6. Payments & Fees",
                R"(Payments between buyers and sellers, and payments of fees to KAVRI, are made through third-party payment services, such as:

• Online payment processors for card payments
• Mobile money services
• Bank transfer

Each payment service applies its own terms and privacy policy, and KAVRI is not responsible for its acts or failures.

KAVRI may charge fees for some features, such as listing fees, transaction fees and fees for advertising campaigns. The fees are shown to you before you commit to them. Unless the law requires otherwise, fees paid to KAVRI are not refundable.

We may change our fees or introduce new ones. We will give you at least 30 days' notice before any change to fees takes effect.)"),
        section("7. Prohibited Items & Activities",
                R"(The following items may not be listed on KAVRI:

• Illegal goods, and goods whose sale requires a permit the seller does not hold
• Weapons, ammunition and explosives
• Counterfeit, replica or stolen goods
• Drugs, controlled substances and drug paraphernalia
• Adult or sexually explicit content
• Live animals, unless the seller holds the licence the law requires
• Items that infringe the copyright, trademark or other rights of others

The following conduct is not allowed on the Platform:

• Fraud, scams, misrepresentation or impersonation
• Harassment, threats, hate speech or other abusive behaviour
• Spam, unsolicited advertising or duplicate listings
• Fake reviews, or any manipulation of ratings and reviews
• Moving transactions off the Platform to avoid fees
• Using bots, scrapers or other automated means to access the Platform or collect its data

We may remove listings, suspend or close accounts that break these rules, and report illegal activity to the authorities.)"),
        section("8. Intellectual Property",
                R"(The Platform, including its software, design, logos, trademarks and the KAVRI name, belongs to {company} or its licensors and is protected by intellectual property laws. You may not copy, modify, distribute or create derivative works from any part of the Platform without our written permission.

You keep ownership of the content you post, such as listing photos and descriptions. By posting it, you grant KAVRI a licence to host and display it so that we can operate the Platform, as set out in Section 14.)"),
        section("9. Dispute Resolution",
                R"(If a problem arises with a transaction, please follow these steps:

1. Contact the other party through the in-app messages and try to settle the issue directly.
2. If you cannot reach an agreement, report the issue to KAVRI with the report tools in the app, within 14 days of the transaction.
3. KAVRI reviews the information from both parties and may ask for more evidence, such as photos, receipts or messages.
4. KAVRI makes a decision on the matter, such as removing a listing or restricting an account. As far as the Platform is concerned, this decision is final.

KAVRI offers this process as a courtesy. Transactions are between users, and KAVRI is not liable for disputes between buyers and sellers or for their outcome.)"),
        section("10. Limitation of Liability",
                R"(To the fullest extent permitted by law, KAVRI and its directors, employees and partners are not liable for any indirect, incidental, special, consequential or punitive damages, including loss of profits, revenue, data or goodwill, arising from your use of the Platform, your inability to use it, or any transaction between users.

Where our liability cannot be excluded, it is limited to the total fees you paid to KAVRI in the twelve months before the event that gave rise to the claim.)"),
        section("11. Termination",
                R"(We may suspend or close your account, with or without notice, if:

• You break these Terms or our policies
• You take part in fraud or other illegal activity
• You list prohibited items, or we receive repeated valid complaints about you
• You do not pay fees that are due
• The law or a competent authority requires us to do so

You may close your account at any time from your profile settings, once your pending orders, bookings and payments have been completed.)"),
        section("12. Changes to Terms",
                R"(We may update these Terms from time to time. When we make important changes, we will tell you by e-mail or by in-app notification before they take effect, and we will change the "Last updated" date at the top of this page.

If you keep using the Platform after the changes take effect, you accept the updated Terms.)"),
        section("13. Governing Law",
                R"(These Terms are governed by the laws of the Republic of {country}. Subject to Section 25, the courts of {city}, {country} have exclusive jurisdiction over any dispute arising out of or in connection with these Terms or the Platform.)"),
        section("14. Content License & Marketing",
                R"(When you post content on KAVRI, such as photos, videos, descriptions, reviews and shop or business details, you grant {company} a worldwide, non-exclusive, royalty-free, transferable and sub-licensable licence to host, store, reproduce, adapt (for example by resizing or cropping), publish, display and distribute that content.

We use this licence to operate, improve and promote the Platform and to promote your listings. You confirm that you own the content you post, or hold the rights needed to grant this licence.)"),
        section("15. Promotional Use of Your Listings",
                R"(To help you sell, KAVRI may feature and promote your listings, at no cost to you, for example:

• In the home feed, featured sections and search results of the Platform
• On our social media pages and in our advertising campaigns
• In e-mails, newsletters and other marketing channels

If you ask us to stop using a piece of your content in our marketing, we will not use it in new promotional material. Material published before your request may remain.)"),
        section("16. Communications & Notifications",
                R"(By creating an account, you agree to receive service messages from KAVRI, such as security alerts, account notices, order and booking updates, and messages from other users. These messages are part of the service and cannot be switched off while your account is open.

We may also send you marketing messages about offers, new features and listings you may like. You can choose which marketing messages you receive at any time in your notification preferences.)"),
        section("17. Account Deletion Policy",
                R"(You can ask us to delete your account at any time from your account settings, or by writing to {supportEmail} from the e-mail address registered to your account.

When your account is deleted:

• Your profile, listings, shop and business pages, saved items and messages are removed from the Platform
• Records the law requires us to keep, such as transaction, tax and payment records, are retained for as long as the law requires
• Sellers' records of completed sales, and the reviews attached to them, may be retained in anonymised form so that other users' histories stay accurate

Pending orders, bookings, payments and disputes must be settled before the deletion can be completed. Deletion requests are processed within 30 days.

Deletion is permanent and cannot be undone: your content, reviews and history cannot be recovered. You may register again later, but a new account starts without any of your previous data.

We may refuse or delay a deletion where the law requires us to keep the account, for example during a fraud investigation.)"),
        section("18. Marketplace Disclaimer",
                R"(KAVRI is a marketplace. The products and services on the Platform are listed and sold by independent sellers, not by KAVRI. We do not own, make, store, inspect or deliver the items listed, and we are not the seller of any of them.

Each seller alone is responsible for their products and services, including their quality, safety, legality and match with their description. Any claim about a product or service must be made against its seller.)"),
        section("19. No Warranty — \"As Is\"",
                R"(The Platform is provided "as is" and "as available". To the fullest extent permitted by law, KAVRI gives no warranties of any kind, express or implied, including warranties of merchantability, fitness for a particular purpose, accuracy and non-infringement.

We do not guarantee that the Platform will work without interruption, delay or errors, that it is free of viruses or other harmful components, or that listings and other user content are accurate.)"),
        section("20. No Guarantee of Sales",
                R"(KAVRI does not promise any level of traffic, views, enquiries or sales for your listings, shop or business page, including listings promoted through paid advertising campaigns. The placement and ranking of listings in the feed and in search results can change at any time and are not guaranteed.)"),
        section("21. Indemnification",
                R"(You agree to indemnify and hold harmless {company} and its directors, employees and partners against any claims, losses, damages, liabilities and costs (including reasonable legal fees) arising from:

• Your use of the Platform
• Your listings, products, services and any other content you post
• Your transactions with other users
• Your breach of these Terms
• Your breach of any law or of the rights of a third party)"),
        section("22. Seller Responsibility",
                R"(Sellers alone are responsible for:

• The accuracy of their descriptions and photos
• Their pricing, including taxes and delivery charges
• Keeping their stock and availability up to date
• Delivering or handing over items, and performing services
• Returns, warranties and after-sales support
• Holding the licences and permits their business requires
• Declaring and paying their own taxes)"),
        section("23. User Content",
                R"(You alone are responsible for everything you post on KAVRI, including listings, photos, messages, reviews and profile information. Your content must be lawful and accurate and must not infringe the rights of others.

We may remove, without notice, any content that is unlawful, infringes the rights of others, is misleading or offensive, or otherwise breaks these Terms. We do not have to monitor content, but we act on the reports we receive.)"),
        section("24. Refunds, Disputes & Chargebacks",
                R"(Buyers pay sellers directly, whether through a payment service or in cash on delivery. KAVRI never receives the price of an item, so refunds for products and services are the seller's responsibility, under the seller's return policy and the law.

If something is wrong with an order, contact the seller first and, if that does not solve it, use the report tools in the app as described in Section 9.

KAVRI is not an escrow service and does not hold money on behalf of buyers or sellers.

If you have a question about a fee you paid to KAVRI, write to {supportEmail} before contacting your bank or payment provider. Starting a chargeback of fees paid to KAVRI without first writing to {supportEmail} may lead to the suspension of your account.)"),
        section("25. Arbitration",
                R"(Where the law allows, you and KAVRI agree to settle any dispute arising out of these Terms or the Platform by final and binding arbitration on an individual basis, instead of in court. The arbitration takes place in {city} under the arbitration law of {country}. Either of us may still bring an individual claim in a small claims court.

You and KAVRI give up any right to a jury trial and to take part in a class action or any other representative proceeding.

Before starting arbitration, please contact us at {supportEmail} so that we can try to resolve the dispute informally.)"),
        section("26. Force Majeure",
                R"(KAVRI is not liable for any delay or failure to perform caused by events beyond our reasonable control, including natural disasters, epidemics, war, terrorism, civil unrest, strikes, government action, power or internet outages, and failures of third-party services or hosting providers.)"),
        section("27. Contact",
                R"(If you have any questions about these Terms, please contact us:

📧 {contactEmail}
🌐 {termsUrl}
📍 {company}, {country})"),
    };
    // A reference can be returned only because the list is static; with an ordinary local it would
    // dangle. The first call does all the work, 27 bodies with 8 replacement passes each, or 216
    // passes, and later calls come straight here. If several threads make the first call together,
    // the language guarantees that one builds the list while the others wait.
    return sections;
}

// The numbering starts again at 1 and is separate from that of the terms. No body here refers to
// another section by its number, so renumbering touches the titles alone. Several sections
// describe what the app does, such as where data is hosted (section 5) and how a position is
// matched to a city (section 2). Nothing ties these statements to the code, so a change in that
// behaviour has to be carried into the wording by hand.
const QList<LegalSection> &privacySections()
{
    // This list is separate from the one for the terms, so asking for one document does not build
    // the other. Both draw on the same operatorInfo values: a new privacyEmail shows up in
    // sections 6, 8 and 10 here after one edit and a rebuild. In the contact section the lines are
    // divided by single breaks, which keeps them together as one block, whereas an empty line
    // would start a new paragraph.
    static const QList<LegalSection> sections{
        section("1. Introduction",
                R"({company} ("KAVRI", "we", "us" or "our") is committed to protecting your personal information and your right to privacy. This Privacy Policy explains what information we collect, how we use and share it, and what choices you have when you use the KAVRI website and our mobile and desktop applications (together, the "Platform").

By using the Platform, you accept the practices described in this policy. If you do not agree with it, please do not use the Platform.)"),
        section("2. Information We Collect",
                R"(Information you give us:

• Account details: your name, e-mail address, phone number, password and profile photo
• Shop and business details: names, descriptions, addresses, contact details, logos and cover images
• Listings: the products, services and properties you post, with their photos, prices and places
• Transaction records: orders, bookings, delivery addresses and payment status (we never store card numbers)
• Messages you exchange with other users, and the reviews and reports you send us

Information we collect automatically:

• Device information: device type, operating system, app version and language settings
• Usage information: the pages and listings you view, your searches and the features you use, with dates and times
• Location: with your permission, your device's position, which we match to a city through OpenStreetMap to show you listings near you; you can withdraw location access at any time in your device settings)"),
        section("3. How We Use Your Information",
                R"(We use your information to:

• Create and manage your account
• Make listings, orders, bookings and messages between users possible
• Process payments, and detect and prevent fraud and abuse
• Send you service notifications about your account, orders and messages
• Provide customer support
• Understand how the Platform is used and improve it
• Meet our legal obligations
• Show you relevant listings and advertisements)"),
        section("4. Sharing Your Information",
                R"(We do not sell your personal data. We share it only as follows:

• With other users: your public profile, your shop or business page and your listings can be seen by others, and the details needed to complete an order or booking are shared with the other party
• With payment processors, to handle the payments you make or receive
• With service providers who host our data, deliver our messages or help us understand how the Platform is used, under contracts that require them to protect it
• With the police, courts and other authorities, when the law requires it or to protect the rights and safety of our users and the public)"),
        section("5. Data Storage & Security",
                R"(Your data is stored with Supabase, our database and hosting provider, and is encrypted both at rest and in transit.

We protect your information with measures that include:

• TLS encryption of every connection between our applications and our servers
• Row-level security on every database table, so that each user can reach only the data they are allowed to see
• Regular security reviews and audits
• Access to personal data limited to the staff who need it for their work

No way of sending or storing data is completely secure, so we cannot guarantee the absolute security of your information.)"),
        section("6. Your Rights",
                R"(Depending on where you live, you have the right to:

• Access the personal data we hold about you
• Correct data that is wrong or incomplete
• Have your data deleted
• Export your data in a portable format
• Opt out of marketing messages
• Complain to your data protection authority

To exercise any of these rights, write to {privacyEmail}. We answer every request within 30 days.)"),
        section("7. Cookies",
                R"(Our website uses cookies and similar tracking technologies, such as local storage and pixels, to keep you signed in, remember your preferences and understand how the Platform is used.

You can set your browser to refuse all or some cookies, or to warn you when a site sets them. If you refuse cookies, some parts of the website may not work properly.)"),
        section("8. Children's Privacy",
                R"(The Platform is not directed at children under 16, and we do not knowingly collect personal information from them. If you believe that a child under 16 has given us personal information, please tell us at {privacyEmail} and we will delete it.)"),
        section("9. Changes to This Policy",
                R"(We may update this Privacy Policy from time to time. Every change is posted on this page with a new "Last updated" date, and we will also tell you in the app about important changes.

If you keep using the Platform after a change is posted, you accept the updated policy.)"),
        section("10. Contact Us",
                R"(If you have any questions about this Privacy Policy or about how we handle your data, please contact us:

📧 {privacyEmail}
🌐 {privacyUrl}
📍 {company}, {city}, {country})"),
    };
    // The placeholders were filled in when the list was built, so callers receive finished text
    // and need no further replacement. A caller that wants a changed version must copy the list
    // first; the copy shares its data with this one until it is modified.
    return sections;
}

// Getter behind the QML property termsSections. It has a different name from the free function
// because a member called termsSections() would hide that function inside the class, and the
// unqualified call in the body would then find the member. The property can be CONSTANT, without a
// change signal, because the list underneath stays as it was first built.
QVariantList LegalTexts::termsSectionList()
{
    // The wrapping is done afresh on each call, so C++ code that needs the sections repeatedly
    // does better to read termsSections() directly. Here that means 27 new variants per call,
    // although the texts in them are shared.
    return toVariantList(termsSections());
}

// Getter behind the QML property privacySections, named differently from the free function for the
// same reason as its counterpart for the terms.
QVariantList LegalTexts::privacySectionList()
{
    // The result is a separate list, so a caller that adds or removes entries changes only its own
    // copy and not the sections kept in privacySections().
    return toVariantList(privacySections());
}

} // namespace kavri::legal
