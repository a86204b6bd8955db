-- Base salaries: month-paid staff by post, hourly and mixed workers a floor
-- wage, piece workers the guaranteed minimum their piece work usually beats.
INSERT INTO TPrBaseSalary (EmployeeCode, F01)
  SELECT EmployeeCode,
         CASE WHEN Headship IN ('厂长', '经理') THEN 9800
              WHEN Headship LIKE '%主管%' OR Headship LIKE '%会计%' THEN 6500
              WHEN Headship LIKE '%组长%' THEN 5200
              WHEN PayrollTypeCode = '4' THEN 4800
              WHEN PayrollTypeCode IN ('1', '3') THEN 3900
              ELSE 2300 END
  FROM TEmployee;
INSERT INTO TPrBaseSalary (EmployeeCode, F01)
  SELECT EmployeeCode, CASE WHEN PayrollTypeCode IN ('1', '3', '4') THEN 3900 ELSE 2300 END FROM TLeaveEmployee;
