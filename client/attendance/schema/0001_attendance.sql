-- Shifts: the four periods of a working day flattened into columns. Times of
-- day are kept as 'HH:MM:SS' texts only, so that every reader joins them to a
-- date the same way on both engines.
CREATE TABLE TAtdClassOrder (
  ClassOrderCode VARCHAR(1) NOT NULL PRIMARY KEY,
  ClassOrderName VARCHAR(50),
  Period1ClockInTime VARCHAR(8),
  Period1ClockOutTime VARCHAR(8),
  Period1ClockInBeginTime VARCHAR(8),
  Period1ClockInEndTime VARCHAR(8),
  Period1ClockOutBeginTime VARCHAR(8),
  Period1ClockOutEndTime VARCHAR(8),
  Period1InAttended SMALLINT NOT NULL DEFAULT 0,
  Period1OutAttended SMALLINT NOT NULL DEFAULT 0,
  Period2ClockInTime VARCHAR(8),
  Period2ClockOutTime VARCHAR(8),
  Period2ClockInBeginTime VARCHAR(8),
  Period2ClockInEndTime VARCHAR(8),
  Period2ClockOutBeginTime VARCHAR(8),
  Period2ClockOutEndTime VARCHAR(8),
  Period2InAttended SMALLINT NOT NULL DEFAULT 0,
  Period2OutAttended SMALLINT NOT NULL DEFAULT 0,
  Period3ClockInTime VARCHAR(8),
  Period3ClockOutTime VARCHAR(8),
  Period3ClockInBeginTime VARCHAR(8),
  Period3ClockInEndTime VARCHAR(8),
  Period3ClockOutBeginTime VARCHAR(8),
  Period3ClockOutEndTime VARCHAR(8),
  Period3InAttended SMALLINT NOT NULL DEFAULT 0,
  Period3OutAttended SMALLINT NOT NULL DEFAULT 0,
  Period4ClockInTime VARCHAR(8),
  Period4ClockOutTime VARCHAR(8),
  Period4ClockInBeginTime VARCHAR(8),
  Period4ClockInEndTime VARCHAR(8),
  Period4ClockOutBeginTime VARCHAR(8),
  Period4ClockOutEndTime VARCHAR(8),
  Period4InAttended SMALLINT NOT NULL DEFAULT 0,
  Period4OutAttended SMALLINT NOT NULL DEFAULT 0,
  CONSTRAINT CK_TAtdClassOrder_1ClockInTime CHECK (Period1ClockInTime IS NULL OR Period1ClockInTime = '' OR (LENGTH(Period1ClockInTime) = 8 AND SUBSTR(Period1ClockInTime, 3, 1) = ':' AND SUBSTR(Period1ClockInTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_1ClockOutTime CHECK (Period1ClockOutTime IS NULL OR Period1ClockOutTime = '' OR (LENGTH(Period1ClockOutTime) = 8 AND SUBSTR(Period1ClockOutTime, 3, 1) = ':' AND SUBSTR(Period1ClockOutTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_1ClockInBeginTime CHECK (Period1ClockInBeginTime IS NULL OR Period1ClockInBeginTime = '' OR (LENGTH(Period1ClockInBeginTime) = 8 AND SUBSTR(Period1ClockInBeginTime, 3, 1) = ':' AND SUBSTR(Period1ClockInBeginTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_1ClockInEndTime CHECK (Period1ClockInEndTime IS NULL OR Period1ClockInEndTime = '' OR (LENGTH(Period1ClockInEndTime) = 8 AND SUBSTR(Period1ClockInEndTime, 3, 1) = ':' AND SUBSTR(Period1ClockInEndTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_1ClockOutBeginTime CHECK (Period1ClockOutBeginTime IS NULL OR Period1ClockOutBeginTime = '' OR (LENGTH(Period1ClockOutBeginTime) = 8 AND SUBSTR(Period1ClockOutBeginTime, 3, 1) = ':' AND SUBSTR(Period1ClockOutBeginTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_1ClockOutEndTime CHECK (Period1ClockOutEndTime IS NULL OR Period1ClockOutEndTime = '' OR (LENGTH(Period1ClockOutEndTime) = 8 AND SUBSTR(Period1ClockOutEndTime, 3, 1) = ':' AND SUBSTR(Period1ClockOutEndTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_2ClockInTime CHECK (Period2ClockInTime IS NULL OR Period2ClockInTime = '' OR (LENGTH(Period2ClockInTime) = 8 AND SUBSTR(Period2ClockInTime, 3, 1) = ':' AND SUBSTR(Period2ClockInTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_2ClockOutTime CHECK (Period2ClockOutTime IS NULL OR Period2ClockOutTime = '' OR (LENGTH(Period2ClockOutTime) = 8 AND SUBSTR(Period2ClockOutTime, 3, 1) = ':' AND SUBSTR(Period2ClockOutTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_2ClockInBeginTime CHECK (Period2ClockInBeginTime IS NULL OR Period2ClockInBeginTime = '' OR (LENGTH(Period2ClockInBeginTime) = 8 AND SUBSTR(Period2ClockInBeginTime, 3, 1) = ':' AND SUBSTR(Period2ClockInBeginTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_2ClockInEndTime CHECK (Period2ClockInEndTime IS NULL OR Period2ClockInEndTime = '' OR (LENGTH(Period2ClockInEndTime) = 8 AND SUBSTR(Period2ClockInEndTime, 3, 1) = ':' AND SUBSTR(Period2ClockInEndTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_2ClockOutBeginTime CHECK (Period2ClockOutBeginTime IS NULL OR Period2ClockOutBeginTime = '' OR (LENGTH(Period2ClockOutBeginTime) = 8 AND SUBSTR(Period2ClockOutBeginTime, 3, 1) = ':' AND SUBSTR(Period2ClockOutBeginTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_2ClockOutEndTime CHECK (Period2ClockOutEndTime IS NULL OR Period2ClockOutEndTime = '' OR (LENGTH(Period2ClockOutEndTime) = 8 AND SUBSTR(Period2ClockOutEndTime, 3, 1) = ':' AND SUBSTR(Period2ClockOutEndTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_3ClockInTime CHECK (Period3ClockInTime IS NULL OR Period3ClockInTime = '' OR (LENGTH(Period3ClockInTime) = 8 AND SUBSTR(Period3ClockInTime, 3, 1) = ':' AND SUBSTR(Period3ClockInTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_3ClockOutTime CHECK (Period3ClockOutTime IS NULL OR Period3ClockOutTime = '' OR (LENGTH(Period3ClockOutTime) = 8 AND SUBSTR(Period3ClockOutTime, 3, 1) = ':' AND SUBSTR(Period3ClockOutTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_3ClockInBeginTime CHECK (Period3ClockInBeginTime IS NULL OR Period3ClockInBeginTime = '' OR (LENGTH(Period3ClockInBeginTime) = 8 AND SUBSTR(Period3ClockInBeginTime, 3, 1) = ':' AND SUBSTR(Period3ClockInBeginTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_3ClockInEndTime CHECK (Period3ClockInEndTime IS NULL OR Period3ClockInEndTime = '' OR (LENGTH(Period3ClockInEndTime) = 8 AND SUBSTR(Period3ClockInEndTime, 3, 1) = ':' AND SUBSTR(Period3ClockInEndTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_3ClockOutBeginTime CHECK (Period3ClockOutBeginTime IS NULL OR Period3ClockOutBeginTime = '' OR (LENGTH(Period3ClockOutBeginTime) = 8 AND SUBSTR(Period3ClockOutBeginTime, 3, 1) = ':' AND SUBSTR(Period3ClockOutBeginTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_3ClockOutEndTime CHECK (Period3ClockOutEndTime IS NULL OR Period3ClockOutEndTime = '' OR (LENGTH(Period3ClockOutEndTime) = 8 AND SUBSTR(Period3ClockOutEndTime, 3, 1) = ':' AND SUBSTR(Period3ClockOutEndTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_4ClockInTime CHECK (Period4ClockInTime IS NULL OR Period4ClockInTime = '' OR (LENGTH(Period4ClockInTime) = 8 AND SUBSTR(Period4ClockInTime, 3, 1) = ':' AND SUBSTR(Period4ClockInTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_4ClockOutTime CHECK (Period4ClockOutTime IS NULL OR Period4ClockOutTime = '' OR (LENGTH(Period4ClockOutTime) = 8 AND SUBSTR(Period4ClockOutTime, 3, 1) = ':' AND SUBSTR(Period4ClockOutTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_4ClockInBeginTime CHECK (Period4ClockInBeginTime IS NULL OR Period4ClockInBeginTime = '' OR (LENGTH(Period4ClockInBeginTime) = 8 AND SUBSTR(Period4ClockInBeginTime, 3, 1) = ':' AND SUBSTR(Period4ClockInBeginTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_4ClockInEndTime CHECK (Period4ClockInEndTime IS NULL OR Period4ClockInEndTime = '' OR (LENGTH(Period4ClockInEndTime) = 8 AND SUBSTR(Period4ClockInEndTime, 3, 1) = ':' AND SUBSTR(Period4ClockInEndTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_4ClockOutBeginTime CHECK (Period4ClockOutBeginTime IS NULL OR Period4ClockOutBeginTime = '' OR (LENGTH(Period4ClockOutBeginTime) = 8 AND SUBSTR(Period4ClockOutBeginTime, 3, 1) = ':' AND SUBSTR(Period4ClockOutBeginTime, 6, 1) = ':')),
  CONSTRAINT CK_TAtdClassOrder_4ClockOutEndTime CHECK (Period4ClockOutEndTime IS NULL OR Period4ClockOutEndTime = '' OR (LENGTH(Period4ClockOutEndTime) = 8 AND SUBSTR(Period4ClockOutEndTime, 3, 1) = ':' AND SUBSTR(Period4ClockOutEndTime, 6, 1) = ':'))
);
-- The roster of a work class: one row per work class and month, a shift per day.
CREATE TABLE TAtdWorkClassArrange (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  ArrangeMonth VARCHAR(6) NOT NULL,
  WorkClassCode VARCHAR(50) NOT NULL,
  ClassOrderCode1 VARCHAR(50),
  ClassOrderCode2 VARCHAR(50),
  ClassOrderCode3 VARCHAR(50),
  ClassOrderCode4 VARCHAR(50),
  ClassOrderCode5 VARCHAR(50),
  ClassOrderCode6 VARCHAR(50),
  ClassOrderCode7 VARCHAR(50),
  ClassOrderCode8 VARCHAR(50),
  ClassOrderCode9 VARCHAR(50),
  ClassOrderCode10 VARCHAR(50),
  ClassOrderCode11 VARCHAR(50),
  ClassOrderCode12 VARCHAR(50),
  ClassOrderCode13 VARCHAR(50),
  ClassOrderCode14 VARCHAR(50),
  ClassOrderCode15 VARCHAR(50),
  ClassOrderCode16 VARCHAR(50),
  ClassOrderCode17 VARCHAR(50),
  ClassOrderCode18 VARCHAR(50),
  ClassOrderCode19 VARCHAR(50),
  ClassOrderCode20 VARCHAR(50),
  ClassOrderCode21 VARCHAR(50),
  ClassOrderCode22 VARCHAR(50),
  ClassOrderCode23 VARCHAR(50),
  ClassOrderCode24 VARCHAR(50),
  ClassOrderCode25 VARCHAR(50),
  ClassOrderCode26 VARCHAR(50),
  ClassOrderCode27 VARCHAR(50),
  ClassOrderCode28 VARCHAR(50),
  ClassOrderCode29 VARCHAR(50),
  ClassOrderCode30 VARCHAR(50),
  ClassOrderCode31 VARCHAR(50),
  CONSTRAINT CK_TAtdWorkClassArrange_Month CHECK (LENGTH(ArrangeMonth) = 6)
);
CREATE UNIQUE INDEX IX_TAtdWorkClassArrange_Month ON TAtdWorkClassArrange (ArrangeMonth, WorkClassCode);
-- The roster of an employee: one row per employee and day. Posting and the
-- attendance computation look a day up by employee and date.
CREATE TABLE TAtdEmployeeArrange (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  ArrangeMonth VARCHAR(6) NOT NULL,
  WorkClassCode VARCHAR(50),
  EmployeeCode VARCHAR(50) NOT NULL,
  ArrangeDate {{DATETIME}} NOT NULL,
  ClassOrderCode VARCHAR(1),
  CONSTRAINT CK_TAtdEmployeeArrange_Month CHECK (LENGTH(ArrangeMonth) = 6)
);
CREATE UNIQUE INDEX IX_TAtdEmployeeArrange_Day ON TAtdEmployeeArrange (EmployeeCode, ArrangeDate);
CREATE INDEX IX_TAtdEmployeeArrange_Date ON TAtdEmployeeArrange (ArrangeDate);
-- Leave: excuses lateness and absence; "0" private, "1" public.
CREATE TABLE TAtdLeave (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  EmployeeCode VARCHAR(50) NOT NULL,
  Title VARCHAR(20),
  BeginTime {{DATETIME}} NOT NULL,
  EndTime {{DATETIME}} NOT NULL,
  LeaveType VARCHAR(10) NOT NULL,
  Remark TEXT,
  CONSTRAINT CK_TAtdLeave_Type CHECK (LeaveType IN ('0', '1')),
  CONSTRAINT CK_TAtdLeave_Span CHECK (EndTime > BeginTime)
);
CREATE INDEX IX_TAtdLeave_Employee ON TAtdLeave (EmployeeCode, BeginTime, EndTime);
-- Overtime plans and the employees each plan names.
CREATE TABLE TAtdOverTimePlan (
  BillCode VARCHAR(50) NOT NULL PRIMARY KEY,
  Title VARCHAR(50),
  BeginTime {{DATETIME}} NOT NULL,
  EndTime {{DATETIME}} NOT NULL,
  Remark TEXT,
  CONSTRAINT CK_TAtdOverTimePlan_Span CHECK (EndTime > BeginTime)
);
CREATE TABLE TAtdOverTimePlanD (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL REFERENCES TAtdOverTimePlan (BillCode) ON DELETE CASCADE,
  EmployeeCode VARCHAR(50) NOT NULL,
  WorkClassCode VARCHAR(50)
);
CREATE UNIQUE INDEX IX_TAtdOverTimePlanD_Employee ON TAtdOverTimePlanD (BillCode, EmployeeCode);
CREATE INDEX IX_TAtdOverTimePlanD_Code ON TAtdOverTimePlanD (EmployeeCode);
-- One row per plan line with the plan's times: the attendance computation
-- asks it for the plan covering a punch.
CREATE VIEW VAtdOverTimePlanD AS
  SELECT d.ItemCode, d.BillCode, d.EmployeeCode, d.WorkClassCode, h.Title, h.BeginTime, h.EndTime
  FROM TAtdOverTimePlanD d JOIN TAtdOverTimePlan h ON h.BillCode = d.BillCode;
-- Holidays: "0" legal, "1" public; one row per date.
CREATE TABLE TAtdHoliday (
  Holiday {{DATETIME}} NOT NULL PRIMARY KEY,
  HolidayName VARCHAR(50),
  HolidayType VARCHAR(1) NOT NULL DEFAULT '0',
  Remark VARCHAR(255),
  CONSTRAINT CK_TAtdHoliday_Type CHECK (HolidayType IN ('0', '1'))
);
