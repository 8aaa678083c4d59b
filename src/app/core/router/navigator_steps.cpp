/*
 * Keeps the longest run of shown frames whose serials match the wanted pages from the bottom, then
 * pops, pushes or replaces whatever lies above it.
 */
#include "core/router/navigator_steps.h"

namespace kavri::router {

namespace {

NavigatorStep step(const char *kind, int index, Page page, bool animated)
{
    return NavigatorStep{QString::fromLatin1(kind), index, std::move(page), animated};
}

} // namespace

QList<NavigatorStep> navigatorSteps(const QList<int> &shownSerials, const QList<Page> &pages)
{
    QList<NavigatorStep> steps;
    const int depth = int(shownSerials.size());
    const int count = int(pages.size());
    int kept = 0;
    while (kept < depth && kept < count && shownSerials.at(kept) == pages.at(kept).serial()) {
        steps.append(step("keep", kept, pages.at(kept), false));
        ++kept;
    }
    if (kept == depth && kept == count)
        return steps;
    if (kept == count) {
        steps.append(step("popTo", kept - 1, {}, true));
        return steps;
    }
    const int last = count - 1;
    if (kept == depth) {
        // The first drawing starts from no frames, so its pages appear without a transition.
        for (int i = kept; i <= last; ++i)
            steps.append(step("push", i, pages.at(i), i == last && pages.at(i).animated() && depth > 0));
        return steps;
    }
    // Rebuilt above the kept frames: the first new page replaces what stood there.
    if (depth > kept + 1)
        steps.append(step("popTo", kept, {}, false));
    // With 1, 4, 6 shown and 1, 7, 8 wanted, popTo 1 leaves 1, 4; then 7 replaces 4 and 8 is
    // pushed.
    for (int i = kept; i <= last; ++i)
        steps.append(step(i == kept ? "replace" : "push", i, pages.at(i), i == last && pages.at(i).animated()));
    return steps;
}

} // namespace kavri::router
