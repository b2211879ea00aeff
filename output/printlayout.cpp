#include "output/printlayout.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace printlayout {

namespace {

// The value area a box of each kind has when nothing else is said: what the box control gives.
struct Defaults {
    double length, tall;
};
constexpr Defaults KindDefaults[] = {{100, 100}, {1700, 0}, {3000, 1300}, {0, 0}, {1500, 2200}};

} // namespace

std::vector<int> positions(What what, int current, const std::vector<bool>& shown, int entryCount)
{
    std::vector<int> out;
    switch (what) {
    case What::ThisEntry:
        if (current >= 1 && current <= entryCount)
            out.push_back(current);
        break;
    case What::Shown:
        for (int p = 1; p <= entryCount; ++p)
            if (p < static_cast<int>(shown.size()) && shown[static_cast<std::size_t>(p)])
                out.push_back(p);
        break;
    case What::All:
        for (int p = 1; p <= entryCount; ++p)
            out.push_back(p);
        break;
    }
    return out;
}

Card cardOf(const karv::KarvState& s, const Measure& m)
{
    Card card;
    double left = std::numeric_limits<double>::max(), top = left;
    double right = 0, bottom = 0;
    for (int b = 1; b <= s.BoxCount; ++b) {
        const karv::BoxFormat& f = s.Format(b);
        boxgeometry::Input in;
        const bool number = f.Kind == karv::KindNumber;
        in.kind = number ? int(karv::KindPhrase) : int(f.Kind);
        if (in.kind < 0 || in.kind > int(karv::KindList))
            continue;
        in.headPose = f.HeadPose != 0 ? f.HeadPose : 1;
        const Defaults d = KindDefaults[in.kind];
        in.length = number ? karv::NumberBoxLength : d.length;
        in.tall = d.tall;
        const boxgeometry::Size head = m.header(b);
        in.headWidth = head.width;
        in.headHeight = head.height;
        if (in.kind == int(karv::KindPicture)) {
            const boxgeometry::Size pic = m.picture(b);
            in.pictureWidth = pic.width;
            in.pictureHeight = pic.height;
        }
        PlacedBox placed{b, double(f.Left), double(f.Top),
                         boxgeometry::layOut(boxgeometry::Layout{}, in, true)};
        left = std::min(left, placed.left);
        top = std::min(top, placed.top);
        right = std::max(right, placed.left + placed.layout.width);
        bottom = std::max(bottom, placed.top + placed.layout.height);
        card.boxes.push_back(std::move(placed));
    }
    if (!card.boxes.empty())
        card.bounds = {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
    return card;
}

std::vector<Placed> placeCards(const std::vector<boxgeometry::Size>& cards, double width,
                               double height, double gap)
{
    std::vector<Placed> out;
    int page = 0;
    double x = 0, y = 0, rowHeight = 0;
    bool pageEmpty = true;
    for (const boxgeometry::Size& c : cards) {
        double scale = 1;
        if (c.width > width || c.height > height)
            scale = std::min(c.width > 0 ? width / c.width : 1, c.height > 0 ? height / c.height : 1);
        const double w = c.width * scale, h = c.height * scale;
        // The next row when this one is full, the next page when the row would leave it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        if (!pageEmpty && y + h > height) {
            ++page;
            x = 0;
            y = 0;
            rowHeight = 0;
        }
        out.push_back({page, x, y, scale});
        pageEmpty = false;
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
    }
    return out;
}

std::vector<double> columnWidths(const std::vector<double>& wanted, double width, double least)
{
    std::vector<double> out(wanted.size());
    if (wanted.empty())
        return out;
    const double total = std::accumulate(wanted.begin(), wanted.end(), 0.0);
    if (total <= width) {
        // Everything fits: the room left goes to the columns by their want.
        for (std::size_t i = 0; i < wanted.size(); ++i)
            out[i] = total > 0 ? wanted[i] * width / total : width / double(wanted.size());
        return out;
    }
    const double floor = std::min(least, width / double(wanted.size()));
    // Columns that want less than the floor get their want; the rest share what is left.
    double room = width;
    double rest = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const double w = std::max(wanted[i], floor);
        rest += w;
    }
    for (std::size_t i = 0; i < wanted.size(); ++i)
        out[i] = std::max(wanted[i], floor) * room / rest;
    // Shares under the floor are raised to it, taken from the widest.
    for (double& w : out)
        if (w < floor) {
            const auto widest = std::max_element(out.begin(), out.end());
            *widest -= floor - w;
            w = floor;
        }
    return out;
}

std::vector<int> pageRows(const std::vector<double>& rowHeights, double height, double headerHeight)
{
    std::vector<int> out;
    int page = 0;
    double y = headerHeight;
    bool pageEmpty = true;
    for (double h : rowHeights) {
        if (!pageEmpty && y + h > height) {
            ++page;
            y = headerHeight;
        }
        out.push_back(page);
        pageEmpty = false;
        y += h;
        if (y >= height) {
            // The row filled the page.
            pageEmpty = true;
            ++page;
            y = headerHeight;
        }
    }
    return out;
}

} // namespace printlayout
