/*
 * Checks run-time class information on a small hierarchy: kind tests, checked downcasts and
 * creation from a class name. The macros attach a class record to each type, and those declared
 * serialisable can also be found and built by name.
 */
#include <gtest/gtest.h>

#include "platform/base/Object.h"

namespace object_test {

class CShape : public CObject {
  DECLARE_SERIAL(CShape)
 public:
  int m_sides = 0;
};

class CSquare : public CShape {
  DECLARE_SERIAL(CSquare)
 public:
  // Differs from the base's 0, so a case can tell that creation by name ran this constructor.
  CSquare() { m_sides = 4; }
};

class CHelper : public CObject {
  DECLARE_DYNAMIC(CHelper)
};

IMPLEMENT_SERIAL(CShape, CObject, 1)
IMPLEMENT_SERIAL(CSquare, CShape, 2)
IMPLEMENT_DYNAMIC(CHelper, CObject)

}  // namespace object_test

using namespace object_test;

TEST(CObject, KindAndExactClass) {
  CSquare square;
  CObject* obj = &square;
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CSquare)));
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(obj->IsKindOf(RUNTIME_CLASS(CHelper)));
  EXPECT_TRUE(IsExactly<CSquare>(obj));
  EXPECT_FALSE(IsExactly<CShape>(obj));
  // A downcast accepts a derived object, where IsExactly<CShape> refuses it.
  EXPECT_EQ(DynamicDowncast<CShape>(obj), &square);
  EXPECT_EQ(DynamicDowncast<CHelper>(obj), nullptr);
  EXPECT_STREQ(obj->GetRuntimeClass()->m_lpszClassName, "CSquare");
}

TEST(CObject, SerialisableClassesAreCreatedByName) {
  std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject("CSquare"));
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(IsExactly<CSquare>(obj.get()));
  EXPECT_EQ(static_cast<CSquare*>(obj.get())->m_sides, 4);
  EXPECT_EQ(RUNTIME_CLASS(CSquare)->m_wSchema, 2u);
  EXPECT_TRUE(obj->IsSerializable());
  EXPECT_EQ(CRuntimeClass::FromName("CHelper"), nullptr);  // not serialisable, not registered
  EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
  // A dynamic class has a record but no way to build an object, so creation yields null.
  EXPECT_EQ(RUNTIME_CLASS(CHelper)->CreateObject(), nullptr);
}
