#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "model/object_list.h"

namespace kestrova {
namespace {

struct Item {
    int value = 7;
};

std::vector<int> values(ObjectList<Item>& list)
{
    std::vector<int> out;
    for (const Item& item : list)
        out.push_back(item.value);
    return out;
}

TEST(ObjectList, AppendCopiesThePrototypeOrValueInitialises)
{
    ObjectList<Item> list;
    Item prototype{3};
    Item* copy = list.append(&prototype);
    Item* fresh = list.append();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(copy, &prototype);
    EXPECT_EQ(copy->value, 3);
    EXPECT_EQ(fresh->value, 7);
    EXPECT_EQ(list.count(), 2u);
}

TEST(ObjectList, PositionsAreCountedFromTheHead)
{
    ObjectList<Item> list;
    Item* a = list.append();
    Item* b = list.append();
    EXPECT_EQ(list.elementAt(0), a);
    EXPECT_EQ(list.elementAt(1), b);
    EXPECT_EQ(list.elementAt(2), nullptr);
    EXPECT_EQ(list.elementAt(-1), nullptr);
    EXPECT_EQ(list.indexOf(b), 1);
    Item stranger;
    EXPECT_EQ(list.indexOf(&stranger), -1);
    EXPECT_FALSE(list.contains(&stranger));

    ASSERT_TRUE(list.remove(a));
    EXPECT_EQ(list.indexOf(b), 0);
    EXPECT_EQ(b, list.elementAt(0)) << "remaining elements keep their addresses";
    EXPECT_FALSE(list.remove(a));
}

TEST(ObjectList, RemovingTheElementAtTheCursorMovesTheCursorOn)
{
    ObjectList<Item> list;
    for (int v : {1, 2, 3, 4})
        list.append()->value = v;
    list.rewind();
    std::vector<int> seen;
    while (Item* item = list.next()) {
        seen.push_back(item->value);
        if (item->value == 2)
            list.remove(list.elementAt(2));  // the element the cursor stands on
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 4}));
}

TEST(ObjectList, AFullListRefusesToGrow)
{
    ObjectList<Item> list;
    for (std::size_t i = 0; i < ObjectList<Item>::kMaxCount; ++i)
        ASSERT_NE(list.append(), nullptr);
    EXPECT_TRUE(list.full());
    EXPECT_EQ(list.append(), nullptr);
    EXPECT_EQ(list.count(), ObjectList<Item>::kMaxCount);
}

TEST(ObjectList, CopiesAreIndependent)
{
    ObjectList<Item> list;
    list.append()->value = 1;
    ObjectList<Item> copy(list);
    copy.elementAt(0)->value = 9;
    copy.append();
    EXPECT_EQ(values(list), (std::vector<int>{1}));
    EXPECT_EQ(values(copy), (std::vector<int>{9, 7}));
}

ObjectList<Item> listOf(std::initializer_list<int> items)
{
    ObjectList<Item> list;
    for (int v : items)
        list.append()->value = v;
    return list;
}

TEST(ObjectList, MovingKeepsElementsAtTheirAddresses)
{
    ObjectList<Item> source = listOf({1, 2});
    Item* second = source.elementAt(1);
    ObjectList<Item> moved(std::move(source));
    EXPECT_EQ(moved.elementAt(1), second);
    ObjectList<Item> assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.indexOf(second), 1);
    assigned.rewind();
    EXPECT_EQ(assigned.next()->value, 1);
}

}  // namespace
}  // namespace kestrova
