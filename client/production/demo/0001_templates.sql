-- Four order templates of the demo factory on the demo styles.
INSERT INTO TTemplate (BillCode, BillDate, CompanyCode, StyleCode, DeliveryDate, OrderNo, Qty, TemplateClassCode, ScheduleCode, EmployeeCode, FactureDesc, PackageDesc, AssistantMaterial, CustomerRemark, Creater, Checked) VALUES
  ('BD2026001', '2026-11-02', 'C001', 'ST001', '2026-11-20', 'MJ-26W-118', 30, '02', '01', 'admin', '前片门襟六粒扣，领座内贴衬，袖口双针。', '每件独立胶袋，10件一箱。', '树脂扣 6粒/件，主唛，洗水唛', '初办领型偏大，修正时领围减0.5cm。', 'admin', 0),
  ('BD2026002', '2026-11-10', 'C002', 'ST002', '2026-11-28', 'YQ-2611-05', 40, '02', '01', 'admin', '领口罗纹1x1，肩缝加纱带。', '折叠尺寸 25x30cm，一件一袋。', '罗纹 1.2m/打，吊牌', '', 'admin', 0),
  ('BD2026003', '2026-11-16', 'C003', 'ST003', '2026-12-05', 'HT-DR-0031', 22, '01', '01', 'admin', '腰部拼接白色装饰带，背后隐形拉链 55cm。', '挂装出货。', '隐形拉链 55cm，装饰带', '', 'admin', 0),
  ('BD2026004', '2026-11-20', 'C004', 'ST004', '2026-12-12', 'TAT-P-2612', 30, '03', '02', 'admin', '前片单褶，后袋双唇，平脚口。', '对折挂裤夹，每20条一箱。', '裤钩，拉链 18cm，里布', '面料手感要求与确认样一致。', 'admin', 0);
INSERT INTO TTemplateCSQty (ItemCode, BillCode, ItemOrder, ColorCode, CupCode, Size1, Size2, Size3, Size4, Size5, Size6, Size7) VALUES
  ('1', 'BD2026001', 1, '01', '', 2, 3, 3, 2, 1, NULL, NULL),
  ('2', 'BD2026001', 2, '05', '', 1, 2, 2, 1, 1, NULL, NULL),
  ('3', 'BD2026001', 3, '08', '', 1, 2, 2, 1, 0, NULL, NULL),
  ('4', 'BD2026002', 1, '01', '', 3, 5, 5, 3, 2, 1, NULL),
  ('5', 'BD2026002', 2, '02', '', 3, 5, 5, 3, 2, 1, NULL),
  ('6', 'BD2026003', 1, '04', '', 2, 4, 4, 2, NULL, NULL, NULL),
  ('7', 'BD2026003', 2, '02', '', 2, 3, 3, 2, NULL, NULL, NULL),
  ('8', 'BD2026004', 1, '02', '', 2, 2, 3, 3, 2, 2, 1),
  ('9', 'BD2026004', 2, '09', '', 1, 2, 2, 2, 2, 1, 1);
INSERT INTO TTemplateSizeRequire (ItemCode, BillCode, ItemOrder, PartName, CupCode, Size1, Size2, Size3, Size4, Size5) VALUES
  ('1', 'BD2026001', 1, '衣长', '', '62', '64', '66', '68', '70'),
  ('2', 'BD2026001', 2, '胸围', '', '88', '92', '96', '100', '104'),
  ('3', 'BD2026001', 3, '袖长', '', '57', '58', '59', '60', '61'),
  ('4', 'BD2026002', 1, '衣长', '', '66', '68', '70', '72', '74'),
  ('5', 'BD2026002', 2, '胸围', '', '96', '100', '104', '108', '112'),
  ('6', 'BD2026003', 1, '裙长', '', '92', '94', '96', '98', NULL),
  ('7', 'BD2026004', 1, '腰围', '', '74', '76', '79', '81', '84');
-- The templates' pictures are the styles' own front views.
INSERT INTO TTemplatePattern (ItemCode, BillCode, ItemOrder, PatternName, Pattern)
  SELECT '1', 'BD2026001', 1, '正面款式图', StylePattern FROM TStylePattern WHERE ItemCode = '1';
INSERT INTO TTemplatePattern (ItemCode, BillCode, ItemOrder, PatternName, Pattern)
  SELECT '2', 'BD2026002', 1, '正面款式图', StylePattern FROM TStylePattern WHERE ItemCode = '2';
INSERT INTO TTemplatePattern (ItemCode, BillCode, ItemOrder, PatternName, Pattern)
  SELECT '3', 'BD2026003', 1, '款式图', StylePattern FROM TStylePattern WHERE ItemCode = '3';
-- The demo rows' numbers are taken from their serial groups.
INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES ('TTempletCSQtyItemCode', 9), ('TMfrManufactureSizeRequireItemCode', 7), ('TMfrManufacturePatternItemCode', 3)
  ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue =
    CASE WHEN excluded.SerialValue > TSysSerial.SerialValue THEN excluded.SerialValue ELSE TSysSerial.SerialValue END;
