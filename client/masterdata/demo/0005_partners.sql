-- More of the demo factory's partners: buyers in the north and abroad, and
-- the zipper, thread and packing suppliers.
INSERT INTO TCustomer (CompanyCode, CompanyName, AbbrName, ContactMan, Zip, City, Address, Tel, Fax, Email, BankName, BankNo, TaxNo, Remark, Stopped) VALUES
  ('C006', '北京京华制衣贸易有限公司', '京华', '孙丽', '100020', '北京', '朝阳区建国路93号', '010-65871234', '010-65871235', 'sunli@jinghua.example', '中国工商银行北京国贸支行', '0200 0412 0900 1234 567', '91110105MA01XYZ12K', '大货先付三成定金', 0),
  ('C007', 'Hamburg Textil Import GmbH', 'HTI', 'Klaus Weber', '20095', 'Hamburg', 'Mönckebergstraße 7', '+49-40-3038-110', '+49-40-3038-111', 'weber@hti.example', 'Deutsche Bank Hamburg', 'DE89 3704 0044 0532 0130 00', 'DE123456789', 'FOB上海，信用证结算', 0),
  ('C008', '广州优衣坊服饰有限公司', '优衣坊', '黄志强', '510030', '广州', '越秀区中山五路219号', '020-83321188', '020-83321189', 'huangzq@youyifang.example', '招商银行广州分行', '6214 8320 1234 5678', '91440104MA5CXYZ89Q', '', 0);
INSERT INTO TSupplier (CompanyCode, CompanyName, AbbrName, ContactMan, Zip, City, Address, Tel, Fax, Email, BankName, BankNo, TaxNo, Remark, Stopped) VALUES
  ('S004', '温州强盛拉链有限公司', '强盛拉链', '林海', '325000', '温州', '龙湾区永中街道拉链工业园', '0577-86881122', '0577-86881123', 'linhai@qszip.example', '温州银行龙湾支行', '7090 0012 0190 0334 5', '91330303MA2XYZ01A', '尼龙拉链七天交货', 0),
  ('S005', '东莞美线纺织线业有限公司', '美线', '何芳', '523000', '东莞', '虎门镇白沙工业区', '0769-85112233', '0769-85112234', 'hefang@meixian.example', '东莞农村商业银行虎门支行', '5600 1234 5678 9012', '91441900MA4XYZ77B', '', 0),
  ('S006', '嘉兴华东包装材料厂', '华东包装', '沈斌', '314000', '嘉兴', '南湖区凌公塘路1888号', '0573-82231166', '0573-82231167', 'shenbin@hdpack.example', '嘉兴银行南湖支行', '8010 0200 1122 334', '91330402MA2BXYZ55C', '纸箱每月底结算', 1);
