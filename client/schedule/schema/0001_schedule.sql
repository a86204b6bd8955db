-- Progress dictionaries, their steps, and one progress row per bill and step.
-- Steps carry no foreign key: a copy checks the dictionary's name row, and
-- rows that a deleted dictionary left behind must not block the database.
CREATE TABLE TScheduleName (
  ScheduleCode VARCHAR(50) NOT NULL PRIMARY KEY,
  ScheduleName VARCHAR(50)
);
CREATE TABLE TScheduleItem (
  ScheduleCode VARCHAR(50) NOT NULL,
  ItemCode VARCHAR(3) NOT NULL,
  ItemClass VARCHAR(50),
  ItemName VARCHAR(50),
  Visible SMALLINT NOT NULL DEFAULT 0,
  Remark VARCHAR(255),
  PRIMARY KEY (ScheduleCode, ItemCode)
);
CREATE TABLE TBillCompleteDate (
  BillCode VARCHAR(50) NOT NULL,
  ItemCode VARCHAR(50) NOT NULL,
  PlanDate DATE,
  CompleteDate DATE,
  EmployeeCode VARCHAR(50),
  Remark TEXT,
  PRIMARY KEY (BillCode, ItemCode)
);
