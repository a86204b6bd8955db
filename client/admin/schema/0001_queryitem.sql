-- The fields the filter wizard offers, per group (a list window's table).
CREATE TABLE TQueryItem (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  GroupName VARCHAR(50),
  FieldName VARCHAR(50),
  FieldDescName VARCHAR(50),
  FieldType VARCHAR(1),
  ReferTable VARCHAR(50),
  ReferFieldName VARCHAR(50),
  ReferFieldDescName VARCHAR(50),
  ReferFilterStr VARCHAR(50)
);
CREATE INDEX IX_TQueryItem_Group ON TQueryItem (GroupName);
