-- Styles and what belongs to each: size run, cup codes, colours, pictures.
-- The detail rows go with their style when it is deleted.
CREATE TABLE TStyle (
  StyleCode VARCHAR(50) NOT NULL PRIMARY KEY,
  StyleName VARCHAR(100),
  StyleClassCode VARCHAR(50) DEFAULT '',
  Unit VARCHAR(50),
  Remark TEXT
);
CREATE TABLE TStyleSize (
  StyleCode VARCHAR(50) NOT NULL PRIMARY KEY REFERENCES TStyle (StyleCode) ON DELETE CASCADE,
  Size1 VARCHAR(10), Size2 VARCHAR(10), Size3 VARCHAR(10), Size4 VARCHAR(10),
  Size5 VARCHAR(10), Size6 VARCHAR(10), Size7 VARCHAR(10), Size8 VARCHAR(10),
  Size9 VARCHAR(10), Size10 VARCHAR(10), Size11 VARCHAR(10), Size12 VARCHAR(10),
  Size13 VARCHAR(10), Size14 VARCHAR(10), Size15 VARCHAR(10), Size16 VARCHAR(10),
  Size17 VARCHAR(10), Size18 VARCHAR(10), Size19 VARCHAR(10), Size20 VARCHAR(10),
  Size21 VARCHAR(10), Size22 VARCHAR(10), Size23 VARCHAR(10), Size24 VARCHAR(10)
);
CREATE TABLE TStyleCupCode (
  StyleCode VARCHAR(50) NOT NULL PRIMARY KEY REFERENCES TStyle (StyleCode) ON DELETE CASCADE,
  CupCode1 VARCHAR(50), CupCode2 VARCHAR(10), CupCode3 VARCHAR(10), CupCode4 VARCHAR(10),
  CupCode5 VARCHAR(10), CupCode6 VARCHAR(10), CupCode7 VARCHAR(10), CupCode8 VARCHAR(10)
);
CREATE TABLE TStyleColor (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  ItemOrder INTEGER,
  StyleCode VARCHAR(50) NOT NULL REFERENCES TStyle (StyleCode) ON DELETE CASCADE,
  ColorCode VARCHAR(50)
);
CREATE INDEX IX_TStyleColor_Style ON TStyleColor (StyleCode);
CREATE TABLE TStylePattern (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  StyleCode VARCHAR(50) NOT NULL REFERENCES TStyle (StyleCode) ON DELETE CASCADE,
  StylePatternCode VARCHAR(50),
  StylePatternName VARCHAR(50),
  StylePattern {{BLOB}}
);
CREATE INDEX IX_TStylePattern_Style ON TStylePattern (StyleCode);
