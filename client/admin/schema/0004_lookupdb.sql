-- User-defined look-up lists: a list is its rows with one Field_Type and
-- name; items are numbered within it. New numbers come from MAX + 1, and
-- the unique key makes a second client that took the same number retry.
CREATE TABLE TSysLookupDB (
  Field_Type INTEGER NOT NULL,
  Field_TypeDescription VARCHAR(50) NOT NULL DEFAULT '',
  Item_No INTEGER NOT NULL,
  Description VARCHAR(255),
  PRIMARY KEY (Field_Type, Item_No)
);
CREATE INDEX IX_TSysLookupDB_Name ON TSysLookupDB (Field_TypeDescription);
